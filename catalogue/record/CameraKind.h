// CameraKind: what a camera tree entry is: one of the six roots, a capture device or the simulator.
#pragma once

#include <cstdint>

enum CameraKind : std::int32_t {
    LocalCamerasRoot = 0,
    CameraGroupsRoot = 1,
    ContactGroupsRoot = 2,
    SupportContactsRoot = 3,
    DemoCamerasRoot = 4,
    BlackListRoot = 5,
    CaptureDevice = 6,
    CameraSimulator = 7,
};

// The number of the first root's caption; a root's caption is this plus its kind.
inline constexpr unsigned kFirstRootCaptionId = 64000;

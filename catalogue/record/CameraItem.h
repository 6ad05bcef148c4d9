// CameraItem: the record behind each camera tree item: its kind, its source filter and its size.
#pragma once

#include "catalogue/record/CameraKind.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/GraphInterfaces.h"

#include <cstdint>
#include <string>

struct CameraItem {
    explicit CameraItem(CameraKind itemKind) : kind(itemKind) {}

    // What the entry is; never changes.
    std::int32_t kind;
    // Non-zero while the camera view shows this entry; only the camera view writes it.
    std::int32_t active = 0;
    // The entry's video source: a capture device's filter, or the simulator's push source once
    // its settings were accepted. The record owns this one reference.
    ComPtr<IBaseFilter> filter;
    // The frame size the entry asks of its source.
    std::int32_t width = 176;
    std::int32_t height = 144;
    // A capture device's node as its moniker names it ("DevicePath"); with the caption it tells
    // which device an entry stands for when devices come and go.
    std::wstring devicePath;
    // Who the capture device is, whatever its node ("DeviceIdentity"): its settings are kept
    // under it.
    std::wstring deviceIdentity;
};

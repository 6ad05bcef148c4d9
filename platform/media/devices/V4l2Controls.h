// Reading and setting the controls of a V4L2 device.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/com/Status.h"
#include "platform/media/devices/DeviceControls.h"
#include "platform/media/devices/V4l2Device.h"

class V4l2Controls {
public:
    // Every control the page can show (integer, boolean, menu, integer menu, button), grouped by class in the driver's
    // order. Extended queries first, then the old ones.
    static std::vector<DeviceControlClass> Enumerate(V4l2Device& device);
    // Whether a control with these V4L2_CTRL_FLAG_ bits can be changed now.
    static bool EditableWith(std::uint32_t flags);
    static HRESULT Set(V4l2Device& device, const DeviceControl& control, std::int64_t value);
};

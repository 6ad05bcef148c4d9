// The control values remembered for a camera: which may be kept, and setting them again at open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/devices/DeviceControls.h"
#include "platform/media/devices/V4l2Device.h"

class StoredControls {
public:
    // Whether a value the user set is kept: not for read-only, write-only, inactive or volatile
    // controls, nor for buttons.
    static bool Storable(const DeviceControl& control);
    // Automatic modes (exposure, white balance, gain, focus, ...): set before the controls they
    // govern.
    static bool IsAutomatic(const DeviceControl& control);
    // Remembers value for the control of the camera named identity (replacing an older one).
    static void Remember(const std::string& identity, std::uint32_t id, std::int64_t value);
    static void ForgetAll(const std::string& identity);
    // Sets the values remembered for identity on device: automatic modes first, then the rest,
    // those the modes made inactive left as they are. A value the driver no longer has a control
    // for, refuses or holds outside the control's range is forgotten, with one debug line each.
    static void Apply(V4l2Device& device, const std::string& identity);
    // Sets every changeable control to its default, automatic modes first.
    static void SetDefaults(V4l2Device& device);

    // The stored text and its entries ("0x00980900=200,0x00980901=100"); malformed entries of
    // an edited profile are skipped.
    static std::vector<std::pair<std::uint32_t, std::int64_t>> Parse(const std::string& text);
    static std::string Format(const std::vector<std::pair<std::uint32_t, std::int64_t>>& values);
};

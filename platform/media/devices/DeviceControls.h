// The controls of a capture device as its property page shows them, and the interface that gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/com/Unknown.h"

enum class ControlKind { Integer, Boolean, Menu, IntegerMenu, Button };

struct ControlMenuItem {
    std::int64_t index = 0;
    std::string label;
};

struct DeviceControl {
    std::uint32_t id = 0;
    std::uint32_t controlClass = 0;
    ControlKind kind = ControlKind::Integer;
    std::string name;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::uint64_t step = 1;
    std::int64_t defaultValue = 0;
    std::int64_t value = 0;
    // Inactive, read-only, grabbed (while streaming) or disabled: shown but not editable.
    bool editable = true;
    std::vector<ControlMenuItem> menu;
};

// A group of controls shown on one tab.
struct DeviceControlClass {
    std::uint32_t id = 0;
    std::string name;
    std::vector<DeviceControl> controls;
};

// Given by a capture filter so a property page can show and change its device's controls.
struct IDeviceControls : IUnknown {
    static constexpr IID kIid = MakeGuid("6D1E8C52-3F0A-4B7E-9C21-58A4D0E7B913");
    using BaseInterface = IUnknown;
    // The device's controls grouped by class, with current values and flags.
    virtual HRESULT GetControls(std::vector<DeviceControlClass>* classes) = 0;
    // Sets one control (a button is pressed by any value); the device's own status on failure.
    virtual HRESULT SetControl(std::uint32_t id, std::int64_t value) = 0;
};

// The controls of a capture device as its property page shows them, and the interface that gives them.
#pragma once

#include <cstdint>
#include <functional>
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
    // The driver's V4L2_CTRL_FLAG_ bits.
    std::uint32_t flags = 0;
    std::vector<ControlMenuItem> menu;
};

// A control's new state, as the driver announced it.
struct ControlChange {
    std::uint32_t id = 0;
    std::int64_t value = 0;
    std::uint32_t flags = 0;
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
    // A value the user may keep is remembered for the camera and set again at its next open.
    virtual HRESULT SetControl(std::uint32_t id, std::int64_t value) = 0;
    // Sets every control the user may change to the driver's default (automatic modes first)
    // and forgets the values remembered for the camera.
    virtual HRESULT SetDefaults() = 0;
    // Calls changed on a thread of its own with each control whose value or flags were changed
    // by someone else (another program), until StopWatching; one watch at a time. Subscribes to
    // the driver's control events: E_NOTIMPL when the driver has none.
    virtual HRESULT WatchChanges(std::function<void(const ControlChange& change)> changed) = 0;
    // Ends the watch; returns once no call of changed is under way.
    virtual HRESULT StopWatching() = 0;
};

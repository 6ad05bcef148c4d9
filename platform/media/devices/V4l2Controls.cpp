// Control enumeration through VIDIOC_QUERY_EXT_CTRL (VIDIOC_QUERYCTRL on older drivers), and setting.
#include "platform/media/devices/V4l2Controls.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/DebugOutput.h"

namespace {
// The common part of both query structures.
struct QueriedControl {
    std::uint32_t id;
    std::uint32_t type;
    std::string name;
    std::int64_t minimum;
    std::int64_t maximum;
    // The old query's signed step is cast to this unsigned type. A zero is kept as it is here and
    // becomes 1 in Enumerate.
    std::uint64_t step;
    std::int64_t defaultValue;
    std::uint32_t flags;
};

// strnlen stops at the end of the array, so a name that fills it without a terminating zero is
// still read within bounds.
std::string NameOf(const char* text, std::size_t capacity) { return std::string(text, strnlen(text, capacity)); }

// Real drivers have tens of controls; a walk that goes on past this is broken.
constexpr std::size_t kMaxControls = 1024;

// True while the walk may go on to the control after id: a driver must answer each "next"
// query with a higher id, and no sane one has more than kMaxControls controls. Says once,
// on the debug stream, why it stops early.
bool WalkGoesOn(std::uint32_t id, const std::vector<QueriedControl>& found)
{
    // With nothing found yet, the first id passes. After 0x00980900, an answer of 0x00980901 goes
    // on, while 0x00980900 again would repeat without end and stops the walk.
    if (!found.empty() && id <= found.back().id) {
        char line[96];
        std::snprintf(line, sizeof line, "Device controls: the driver gave control 0x%08x again; the list ends there\n",
                      id);
        OutputDebugString(std::string_view(line));
        return false;
    }
    // Checked before the caller stores the control, so the list can hold exactly 1024 entries and
    // the next one is refused.
    if (found.size() >= kMaxControls) {
        char line[96];
        std::snprintf(line, sizeof line, "Device controls: more than %zu; the list ends there\n", kMaxControls);
        OutputDebugString(std::string_view(line));
        return false;
    }
    return true;
}

std::vector<QueriedControl> QueryAll(V4l2Device& device)
{
    std::vector<QueriedControl> found;
    v4l2_query_ext_ctrl ext{};
    // The flag with id 0 asks for the first control; joined with an id, it asks for the next
    // control above that id.
    ext.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    bool extended = false;
    // A failed query is the normal end of the walk. The id is looked at only after a success, when
    // the driver has filled it in.
    while (IoctlRetrying(device, VIDIOC_QUERY_EXT_CTRL, &ext) == 0 && WalkGoesOn(ext.id, found)) {
        // One accepted answer settles that the extended query is used. The older walk below
        // therefore starts with found still empty, and no control is listed twice.
        extended = true;
        found.push_back({ext.id, ext.type, NameOf(ext.name, sizeof ext.name), ext.minimum, ext.maximum, ext.step,
                         ext.default_value, ext.flags});
        // The driver has replaced the id with that of the control it found, so the flag must be
        // put back. Without it the next query would ask for the same control again.
        ext.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    if (extended)
        return found;
    v4l2_queryctrl old{};
    old.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (IoctlRetrying(device, VIDIOC_QUERYCTRL, &old) == 0 && WalkGoesOn(old.id, found)) {
        found.push_back({old.id, old.type, NameOf(reinterpret_cast<const char*>(old.name), sizeof old.name),
                         old.minimum, old.maximum, static_cast<std::uint64_t>(old.step), old.default_value, old.flags});
        old.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return found;
}

// Writes *kind only when it returns true. Types not listed here, such as strings and 64-bit
// integers, give false, and Enumerate leaves those controls out.
bool KindOf(std::uint32_t type, ControlKind* kind)
{
    switch (type) {
    case V4L2_CTRL_TYPE_INTEGER:
        *kind = ControlKind::Integer;
        return true;
    case V4L2_CTRL_TYPE_BOOLEAN:
        *kind = ControlKind::Boolean;
        return true;
    case V4L2_CTRL_TYPE_MENU:
        *kind = ControlKind::Menu;
        return true;
    case V4L2_CTRL_TYPE_INTEGER_MENU:
        *kind = ControlKind::IntegerMenu;
        return true;
    case V4L2_CTRL_TYPE_BUTTON:
        *kind = ControlKind::Button;
        return true;
    default:
        return false;
    }
}

// The heading a group gets when it is first created; a named class entry from the driver replaces
// it in Enumerate.
std::string DefaultClassName(std::uint32_t controlClass)
{
    switch (controlClass) {
    case V4L2_CTRL_CLASS_USER:
        return "User Controls";
    case V4L2_CTRL_CLASS_CAMERA:
        return "Camera Controls";
    case V4L2_CTRL_CLASS_IMAGE_PROC:
        return "Image Processing Controls";
    default:
        return "Controls";
    }
}

bool ReadValue(V4l2Device& device, DeviceControl& control)
{
    v4l2_control current{};
    current.id = control.id;
    // On failure control.value stays untouched. Enumerate relies on this: it stores the default
    // there first and ignores the result.
    if (IoctlRetrying(device, VIDIOC_G_CTRL, &current) != 0)
        return false;
    control.value = current.value;
    return true;
}

void ReadMenu(V4l2Device& device, DeviceControl& control)
{
    // A menu's range is small by design; the bound keeps a broken driver from stalling the page.
    if (control.maximum < control.minimum || control.maximum - control.minimum > 1024)
        return;
    // Both limits are included, so 0 to 3 makes four queries.
    for (std::int64_t i = control.minimum; i <= control.maximum; ++i) {
        v4l2_querymenu item{};
        item.id = control.id;
        item.index = static_cast<std::uint32_t>(i);
        // A menu may have gaps. Each entry carries its own index, so with 0, 1 and 3 valid the
        // third entry still has the value 3.
        if (IoctlRetrying(device, VIDIOC_QUERYMENU, &item) != 0)
            continue;
        // The number and the name share storage in v4l2_querymenu, so the kind decides which of
        // them is read.
        const std::string label = control.kind == ControlKind::IntegerMenu
                                      ? std::to_string(item.value)
                                      : NameOf(reinterpret_cast<const char*>(item.name), sizeof item.name);
        control.menu.push_back({i, label});
    }
}
} // namespace

bool V4l2Controls::EditableWith(std::uint32_t flags)
{
    // One of the three bits is enough to block a change. The write-only bit is not among them:
    // such a control can be set though its value cannot be read.
    return !(flags & (V4L2_CTRL_FLAG_INACTIVE | V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_GRABBED));
}

std::vector<DeviceControlClass> V4l2Controls::Enumerate(V4l2Device& device)
{
    std::vector<DeviceControlClass> classes;
    // Finds the group of a control id or appends a new one. The class is part of the id:
    // 0x00980900 belongs to 0x00980000. The returned reference must be used at once, since a later
    // append may move the vector's elements.
    auto classFor = [&](std::uint32_t id) -> DeviceControlClass& {
        const std::uint32_t controlClass = V4L2_CTRL_ID2CLASS(id);
        auto it = std::find_if(classes.begin(), classes.end(),
                               [&](const DeviceControlClass& c) { return c.id == controlClass; });
        if (it != classes.end())
            return *it;
        classes.push_back({controlClass, DefaultClassName(controlClass), {}});
        return classes.back();
    };
    for (const QueriedControl& q : QueryAll(device)) {
        if (q.flags & V4L2_CTRL_FLAG_DISABLED)
            continue;
        // A class entry is a heading, not a control: it only names its group, and an empty name
        // leaves the default one.
        if (q.type == V4L2_CTRL_TYPE_CTRL_CLASS) {
            if (!q.name.empty())
                classFor(q.id).name = q.name;
            continue;
        }
        DeviceControl control;
        if (!KindOf(q.type, &control.kind))
            continue;
        control.id = q.id;
        control.controlClass = V4L2_CTRL_ID2CLASS(q.id);
        control.name = q.name;
        control.minimum = q.minimum;
        control.maximum = q.maximum;
        control.step = q.step ? q.step : 1;
        control.defaultValue = q.defaultValue;
        // The default stands in wherever no current value is read: for buttons, write-only
        // controls and failed reads.
        control.value = q.defaultValue;
        control.flags = q.flags;
        control.editable = EditableWith(q.flags);
        if (control.kind != ControlKind::Button && !(q.flags & V4L2_CTRL_FLAG_WRITE_ONLY))
            ReadValue(device, control);
        if (control.kind == ControlKind::Menu || control.kind == ControlKind::IntegerMenu)
            ReadMenu(device, control);
        classFor(q.id).controls.push_back(std::move(control));
    }
    // A class entry creates its group before it is known whether a control will follow, so empty
    // groups can be dropped only after the whole walk.
    classes.erase(
        std::remove_if(classes.begin(), classes.end(), [](const DeviceControlClass& c) { return c.controls.empty(); }),
        classes.end());
    return classes;
}

HRESULT V4l2Controls::Set(V4l2Device& device, const DeviceControl& control, std::int64_t value)
{
    v4l2_control next{};
    next.id = control.id;
    // The request carries a 32-bit value, so a larger one is held at the limit instead of
    // wrapping: 3,000,000,000 becomes 2,147,483,647.
    next.value = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    return IoctlRetrying(device, VIDIOC_S_CTRL, &next) == 0 ? S_OK : HresultFromErrno(errno);
}

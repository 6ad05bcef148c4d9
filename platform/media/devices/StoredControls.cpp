// Keeping a camera's control values in its settings and setting them again.
#include "platform/media/devices/StoredControls.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "platform/base/DebugOutput.h"
#include "platform/media/devices/CameraSettings.h"
#include "platform/media/devices/V4l2Controls.h"

namespace {
using Values = std::vector<std::pair<std::uint32_t, std::int64_t>>;

// Controls that switch an automatic mode. They are set ahead of the others because a driver may
// mark a manual control, such as the exposure time, inactive while its mode is on.
constexpr std::uint32_t kAutomaticIds[] = {
    V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CID_AUTOGAIN,
    V4L2_CID_HUE_AUTO,           V4L2_CID_AUTOBRIGHTNESS,
    V4L2_CID_EXPOSURE_AUTO,      V4L2_CID_EXPOSURE_AUTO_PRIORITY,
    V4L2_CID_FOCUS_AUTO,         V4L2_CID_AUTO_N_PRESET_WHITE_BALANCE,
};

const DeviceControl* Find(const std::vector<DeviceControlClass>& classes, std::uint32_t id)
{
    // The result points into classes and goes stale when that list is replaced, so SetAll looks
    // each control up again in the list it is given.
    for (const DeviceControlClass& group : classes)
        for (const DeviceControl& control : group.controls)
            if (control.id == id)
                return &control;
    return nullptr;
}

// Why a stored value cannot be set on control (null: no such control now), or null when it can.
const char* Unfit(const DeviceControl* control, std::int64_t value)
{
    if (!control)
        return "the camera has no such control";
    // Storable also turns down inactive controls, but those may pass here: SetAll leaves them
    // unset and keeps their stored value.
    if (!StoredControls::Storable(*control) && !(control->flags & V4L2_CTRL_FLAG_INACTIVE))
        return "the control cannot be set";
    if (value < control->minimum || value > control->maximum)
        return "outside the control's range";
    // A menu may have gaps. With choices 0, 1 and 3 the value 2 is inside the range, yet the
    // device does not offer it.
    if (!control->menu.empty() && std::none_of(control->menu.begin(), control->menu.end(),
                                               [value](const ControlMenuItem& item) { return item.index == value; }))
        return "not one of the control's choices";
    return nullptr;
}

void TellDropped(std::uint32_t id, std::int64_t value, const DeviceControl* control, const char* why)
{
    // A long control name is cut to fit the line, never written past it.
    char line[256];
    std::snprintf(line, sizeof line, "Stored value %lld of control %s (0x%08x) dropped: %s\n",
                  static_cast<long long>(value), control ? control->name.c_str() : "?", id, why);
    OutputDebugString(std::string_view(line));
}

// Sets the values of one pass; those refused go into dropped.
void SetAll(V4l2Device& device, const std::vector<DeviceControlClass>& classes, const Values& values, Values& dropped)
{
    // Each value ends in one of three ways: dropped as unfit or refused, left unset but kept, or
    // set. Only the dropped ones are taken out of the settings later.
    for (const auto& [id, value] : values) {
        const DeviceControl* control = Find(classes, id);
        if (const char* why = Unfit(control, value)) {
            TellDropped(id, value, control, why);
            dropped.emplace_back(id, value);
            continue;
        }
        if (control->flags & V4L2_CTRL_FLAG_INACTIVE)
            continue; // governed by an automatic mode now; kept for when the mode is off
        // errno is read straight after the failed call, before the debug output can change it.
        if (FAILED(V4l2Controls::Set(device, *control, value))) {
            const int error = errno;
            // These errors speak against the value itself. After another one, such as EBUSY or
            // EIO, the value stays stored and is tried again when Apply next runs.
            if (error == EINVAL || error == ERANGE || error == EACCES) {
                TellDropped(id, value, control, "the driver refused it");
                dropped.emplace_back(id, value);
            }
        }
    }
}
} // namespace

bool StoredControls::Storable(const DeviceControl& control)
{
    // A button has no state to restore, and a volatile control changes by itself. The grabbed flag
    // is not in the list, so a control that is locked during streaming still counts as storable.
    constexpr std::uint32_t kNotKept = V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY | V4L2_CTRL_FLAG_INACTIVE |
                                       V4L2_CTRL_FLAG_VOLATILE | V4L2_CTRL_FLAG_DISABLED;
    return control.kind != ControlKind::Button && !(control.flags & kNotKept);
}

bool StoredControls::IsAutomatic(const DeviceControl& control)
{
    return std::find(std::begin(kAutomaticIds), std::end(kAutomaticIds), control.id) != std::end(kAutomaticIds);
}

Values StoredControls::Parse(const std::string& text)
{
    // A broken entry is skipped and the rest still count: "0x00000010=5,junk,0x00000010=7" gives
    // the single pair of id 16 and value 7.
    Values values;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        // With no comma left, find gives npos and substr takes all that remains, so the last entry
        // needs no separator.
        const std::string_view entry = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos || entry.substr(0, 2) != "0x")
            continue;
        std::uint32_t id = 0;
        std::int64_t value = 0;
        // The prefix is cut off because from_chars does not accept "0x" in base 16. The test above
        // also makes sure that equals is at least 2, so the length cannot wrap.
        const std::string_view idText = entry.substr(2, equals - 2);
        const std::string_view valueText = entry.substr(equals + 1);
        const auto idParsed = std::from_chars(idText.data(), idText.data() + idText.size(), id, 16);
        const auto valueParsed = std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
        // Comparing the end pointers refuses trailing characters: "12a" would otherwise be read as
        // 12.
        if (idParsed.ec != std::errc() || idParsed.ptr != idText.data() + idText.size() || idText.empty() ||
            valueParsed.ec != std::errc() || valueParsed.ptr != valueText.data() + valueText.size() ||
            valueText.empty())
            continue;
        // The last entry for an id wins, so the result holds one value per id, which Apply counts
        // on when it removes dropped pairs.
        std::erase_if(values, [id](const auto& v) { return v.first == id; });
        values.emplace_back(id, value);
    }
    return values;
}

std::string StoredControls::Format(const Values& values)
{
    std::string text;
    for (const auto& [id, value] : values) {
        char entry[48];
        // A comma, ten characters of id, the equals sign and at most twenty of value make 32, so
        // an entry fits. Parse reads this same form back.
        std::snprintf(entry, sizeof entry, "%s0x%08x=%lld", text.empty() ? "" : ",", id, static_cast<long long>(value));
        text += entry;
    }
    return text;
}

void StoredControls::Remember(const std::string& identity, std::uint32_t id, std::int64_t value)
{
    if (identity.empty())
        return;
    // The whole list is read, changed and written back, since the store keeps all of a camera's
    // values under one key. The new value replaces the older one for its id and goes to the end.
    CameraSettingsStore& store = camera_settings::Current();
    Values values = Parse(store.Read(identity, camera_settings::kControlsKey));
    std::erase_if(values, [id](const auto& v) { return v.first == id; });
    values.emplace_back(id, value);
    store.Write(identity, camera_settings::kControlsKey, Format(values));
}

void StoredControls::ForgetAll(const std::string& identity)
{
    if (!identity.empty())
        camera_settings::Current().Write(identity, camera_settings::kControlsKey, {});
}

// Sets a camera's stored values in two passes, automatic modes first, and then takes the values
// that were dropped out of the settings. A camera without an identity has nothing stored and is
// left alone.
void StoredControls::Apply(V4l2Device& device, const std::string& identity)
{
    if (identity.empty())
        return;
    CameraSettingsStore& store = camera_settings::Current();
    const Values values = Parse(store.Read(identity, camera_settings::kControlsKey));
    if (values.empty())
        return;
    std::vector<DeviceControlClass> classes = V4l2Controls::Enumerate(device);
    Values automatic;
    Values governed;
    // A value whose control the camera lacks goes with the governed ones, where SetAll reports and
    // drops it.
    for (const auto& entry : values) {
        const DeviceControl* control = Find(classes, entry.first);
        (control && IsAutomatic(*control) ? automatic : governed).push_back(entry);
    }
    Values dropped;
    SetAll(device, classes, automatic, dropped);
    // The modes decide which of the others are active now.
    if (!automatic.empty())
        classes = V4l2Controls::Enumerate(device);
    // Uses the flags read after the first pass. If that pass turned automatic exposure off, the
    // exposure time may now be active and can be set; with the old flags it would be skipped as
    // inactive.
    SetAll(device, classes, governed, dropped);
    // With nothing dropped the stored text is still right, so it is not written again.
    if (dropped.empty())
        return;
    Values kept = values;
    // Pairs are matched by id and value. Those left unset because they are inactive, or because of
    // a passing error, stay in the list.
    std::erase_if(kept, [&](const auto& v) { return std::find(dropped.begin(), dropped.end(), v) != dropped.end(); });
    store.Write(identity, camera_settings::kControlsKey, Format(kept));
}

void StoredControls::SetDefaults(V4l2Device& device)
{
    // The controls are listed anew for each pass, so the second one sees which controls the
    // default modes leave active. A control that an automatic mode governs is inactive by then and
    // is skipped, as is one already at its default.
    for (const bool automaticPass : {true, false}) {
        for (const DeviceControlClass& group : V4l2Controls::Enumerate(device))
            for (const DeviceControl& control : group.controls)
                if (IsAutomatic(control) == automaticPass && control.kind != ControlKind::Button &&
                    !(control.flags & (V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_INACTIVE | V4L2_CTRL_FLAG_VOLATILE)) &&
                    control.value != control.defaultValue)
                    V4l2Controls::Set(device, control, control.defaultValue);
    }
}

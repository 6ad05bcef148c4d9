// The property page of a capture device: one tab per control class, one editor per control.
#pragma once

#include <memory>
#include <vector>

#include "platform/media/com/ComObject.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/devices/ControlChangeRelay.h"
#include "platform/media/devices/DeviceControls.h"
#include "platform/media/devices/PropertyPageInterfaces.h"

class QWidget;
class QSlider;
class QSpinBox;
class QCheckBox;
class QComboBox;

class V4l2ControlPage final : public ComObject<IPropertyPage> {
public:
    // The watch is stopped before the relay it posts to goes, should the page not have been
    // deactivated.
    ~V4l2ControlPage() override;
    // Takes the first object that gives IDeviceControls; E_NOINTERFACE when none does.
    HRESULT SetObjects(ULONG count, IUnknown** objects) override;
    // Integers as a slider with a spin box, booleans as check boxes, menus as combo boxes,
    // buttons as push buttons; inactive, read-only and grabbed controls disabled. A change
    // goes to the device at once, and every editor then shows the device's state again. Each
    // tab ends with "Defaults", which sets the driver's defaults and forgets the values kept
    // for the camera. Changes made elsewhere (another program) move the editors, and controls
    // made inactive show disabled; nothing is written back for them.
    HRESULT Activate(QTabWidget* tabs) override;
    // Changes went to the device as they were made: nothing is left to apply.
    HRESULT Apply() override { return S_OK; }
    HRESULT Deactivate() override;

private:
    struct Editor {
        DeviceControl control;
        QWidget* row = nullptr;
        QSlider* slider = nullptr;
        QSpinBox* spin = nullptr;
        QCheckBox* check = nullptr;
        QComboBox* combo = nullptr;
        QWidget* button = nullptr;
    };

    QWidget* MakeEditor(Editor& editor, QWidget* parent);
    void Apply(std::uint32_t id, std::int64_t value);
    // Reads every control again and shows values and enabled states.
    void Refresh();
    void Show(Editor& editor);
    // On the UI thread: the driver announced a change made elsewhere.
    void OnChanged(const ControlChange& change);

    ComPtr<IDeviceControls> m_controls;
    std::vector<Editor> m_editors;
    // The watch posts the driver's changes to the UI thread through the relay; changes still
    // queued when it goes are dropped with it.
    std::unique_ptr<ControlChangeRelay> m_relay;
};

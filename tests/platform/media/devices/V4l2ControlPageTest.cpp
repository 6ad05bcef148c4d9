// The device control page: every way an editor's value changes reaches the device once, and the
// frame is as wide as its widest page.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/com/ComObject.h"
#include "platform/media/devices/DeviceClasses.h"
#include "platform/media/devices/PropertyFrame.h"
#include "platform/media/devices/V4l2CaptureFilter.h"
#include "platform/media/devices/V4l2ControlPage.h"

namespace {
constexpr std::uint32_t kBrightness = 0x00980900;

// A device's controls that counts what is written to it.
class CountingControls final : public ComObject<IDeviceControls> {
public:
    // Both what GetControls reports and what SetControl changes, so a later read sees the written
    // value.
    std::vector<DeviceControlClass> classes;
    std::vector<std::pair<std::uint32_t, std::int64_t>> writes;

    HRESULT GetControls(std::vector<DeviceControlClass>* out) override
    {
        *out = classes;
        return S_OK;
    }
    HRESULT SetControl(std::uint32_t id, std::int64_t value) override
    {
        // Recorded before the id is looked up and even when the value stays the same, so a
        // needless second write cannot hide.
        writes.emplace_back(id, value);
        for (auto& group : classes)
            for (auto& control : group.controls)
                if (control.id == id)
                    control.value = value;
        return S_OK;
    }
    HRESULT SetDefaults() override { return E_NOTIMPL; }
    // The page gets no change notices from this device, so it has to keep its slider and number
    // box in step by itself.
    HRESULT WatchChanges(std::function<void(const ControlChange&)>) override { return E_NOTIMPL; }
    HRESULT StopWatching() override { return S_OK; }
};

DeviceControl Integer(std::uint32_t id, const char* name, std::int64_t value)
{
    DeviceControl c;
    c.id = id;
    c.name = name;
    c.kind = ControlKind::Integer;
    // Only the upper end is set; the minimum and the step keep the defaults of DeviceControl.
    c.maximum = 255;
    c.value = value;
    return c;
}

DeviceControl Menu(std::uint32_t id, const char* name, std::vector<std::string> labels)
{
    DeviceControl c;
    c.id = id;
    c.name = name;
    c.kind = ControlKind::Menu;
    // An item's value is its position, so the first label stands for 0 and the second for 1.
    for (std::size_t i = 0; i < labels.size(); ++i)
        c.menu.push_back({static_cast<std::int64_t>(i), labels[i]});
    return c;
}

// sendEvent delivers at once, so the widget has handled both events when this returns. The text
// matters for typing: a number box inserts the event's text, not its key code.
void Key(QWidget* widget, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

struct ChangeCase {
    const char* name;
    std::function<void(QSlider&, QSpinBox&)> change;
    std::int64_t expected;
};

class ControlPageChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(ControlPageChange, ReachesTheDeviceOnceWithTheNewValue)
{
    ComPtr<CountingControls> device = MakeCom<CountingControls>();
    device->classes = {{1, "User Controls", {Integer(kBrightness, "Brightness", 128)}}};
    ComPtr<V4l2ControlPage> page = MakeCom<V4l2ControlPage>();
    IUnknown* objects[] = {static_cast<IDeviceControls*>(device.get())};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    QTabWidget tabs;
    ASSERT_EQ(page->Activate(&tabs), S_OK);
    // The device has a single integer control, so the first slider and the first number box found
    // are the pair that edits it.
    auto* slider = tabs.findChild<QSlider*>();
    auto* spin = tabs.findChild<QSpinBox*>();
    ASSERT_TRUE(slider && spin);

    GetParam().change(*slider, *spin);

    using Write = std::pair<std::uint32_t, std::int64_t>;
    // Compares the whole list, so an extra write fails as well, such as one caused by the slider
    // passing its new value to the number box.
    EXPECT_EQ(device->writes, (std::vector<Write>{{kBrightness, GetParam().expected}}));
    EXPECT_EQ(slider->value(), GetParam().expected);
    EXPECT_EQ(spin->value(), GetParam().expected);
    // The tab widget is destroyed before the page, as it was declared later, so the page lets go
    // of its widgets while their parent still exists.
    page->Deactivate();
}

// The control starts at 128 in each case. Page Up adds the slider's page step of 10 and gives 138.
INSTANTIATE_TEST_SUITE_P(
    Ways, ControlPageChange,
    testing::Values(
        // What a screen reader's value interface does.
        ChangeCase{"SliderAccessibleValue",
                   [](QSlider& slider, QSpinBox&) {
                       QAccessible::queryAccessibleInterface(&slider)->valueInterface()->setCurrentValue(200);
                   },
                   200},
        ChangeCase{"SpinAccessibleValue",
                   [](QSlider&, QSpinBox& spin) {
                       QAccessible::queryAccessibleInterface(&spin)->valueInterface()->setCurrentValue(60);
                   },
                   60},
        ChangeCase{"SliderPageUpKey", [](QSlider& slider, QSpinBox&) { Key(&slider, Qt::Key_PageUp); }, 138},
        // A drag: the value follows the handle, the device gets the released one.
        ChangeCase{"SliderDrag",
                   [](QSlider& slider, QSpinBox&) {
                       // While the handle is down, 130, 140 and 150 are only passing positions.
                       // The single expected write is 150, after the release.
                       slider.setSliderDown(true);
                       for (int at : {130, 140, 150})
                           slider.setSliderPosition(at);
                       slider.setSliderDown(false);
                   },
                   150},
        // Digits typed into the number box, then Return.
        ChangeCase{"SpinTyped",
                   [](QSlider&, QSpinBox& spin) {
                       // With the old number selected, the first digit replaces it. The box then
                       // passes through 7 on the way to 77, and that 7 must not be written; Return
                       // completes the entry.
                       spin.selectAll();
                       for (const char* digit : {"7", "7"})
                           Key(&spin, Qt::Key_7, QString::fromLatin1(digit));
                       Key(&spin, Qt::Key_Return);
                   },
                   77}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ControlPageLayout, TheFrameIsAsWideAsItsWidestPage)
{
    // The property frame is given only a class ID for its page, so the class must be registered
    // first.
    RegisterDeviceClasses();
    ComPtr<CountingControls> device = MakeCom<CountingControls>();
    // The narrow class comes first on purpose: a frame sized by its first tab alone would be too
    // narrow for the second.
    device->classes = {{1, "User Controls", {Integer(kBrightness, "Brightness", 128)}},
                       {2,
                        "Wide Controls",
                        {Menu(0x00f01000, "A Menu Control With A Rather Long Name",
                              {"The first of the menu's long item labels", "Another long label of the menu"}),
                         Integer(0x00f01001, "Another Control With A Long Name Beside Its Slider", 3)}}};
    IUnknown* objects[] = {static_cast<IDeviceControls*>(device.get())};
    bool shown = false;
    property_frame::ScopedHook hook([&](QDialog& dialog) {
        shown = true;
        dialog.show();
        // Showing the dialog only queues the layout work. The sizes read below are right once the
        // events have been handled, and the same holds after each change of tab.
        QApplication::processEvents();
        auto* tabs = dialog.findChild<QTabWidget*>();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(i));
            SCOPED_TRACE(tabs->tabText(i).toStdString());
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
            // Besides hiding the scroll bar, the visible area must be at least as wide as the page
            // would like to be.
            EXPECT_GE(scroll->viewport()->width(), scroll->widget()->sizeHint().width());
        }
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(
        OleCreatePropertyFrame(nullptr, 0, 0, L"Video Capture", 1, objects, 1, &CLSID_V4l2ControlPage, 0, 0, nullptr),
        S_OK);
    // The checks are inside the hook, so without this the test would pass even if the dialog never
    // appeared.
    EXPECT_TRUE(shown);
}
} // namespace

// The property frame over a capture filter: tabs and editors built from the device's controls.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "platform/base/DebugOutput.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/DeviceClasses.h"
#include "platform/media/devices/PropertyFrame.h"
#include "platform/media/devices/V4l2CaptureFilter.h"
#include "tests/fakes/FakeV4l2System.h"
#include "tests/support/WidgetLookup.h"

namespace {
// Opens the property frame for a capture filter and checks that its widgets mirror the fake
// camera's controls and write back to them. The fixture's Show takes the page classes from the
// filter and runs a hook where the modal loop would be, so a test can inspect and operate the
// dialog while it exists. Other tests ask the filter's IDeviceControls directly or pass page
// classes of their own. The camera is shared with the fake system, so control values and open
// handles can be read from outside the dialog.
QStringList TabTitles(QDialog& dialog)
{
    QStringList titles;
    if (auto* tabs = dialog.findChild<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
    return titles;
}
} // namespace

class PropertyFrame : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterDeviceClasses();
        system.Add("/dev/video0", camera);
        ASSERT_EQ(V4l2CaptureFilter::Create({"/dev/video0", "Fake Camera", ""}, &filter), S_OK);
    }

    // Shows the filter's pages with hook in place of the modal loop.
    HRESULT Show(property_frame::Hook hook)
    {
        ComPtr<ISpecifyPropertyPages> specify = QueryAs<ISpecifyPropertyPages>(static_cast<IBaseFilter*>(filter.get()));
        EXPECT_TRUE(specify);
        CAUUID pages{};
        EXPECT_EQ(specify->GetPages(&pages), S_OK);
        // Pages and tabs are counted differently: these two page classes give three tabs for this
        // camera, one for each of its two control classes and one for the format.
        EXPECT_EQ(pages.cElems, 2u);
        IUnknown* objects[] = {static_cast<IBaseFilter*>(filter.get())};
        // The hook is in place only until Show returns, so it serves this one frame.
        property_frame::ScopedHook scoped(std::move(hook));
        const HRESULT hr = OleCreatePropertyFrame(nullptr, 0, 0, L"Video Capture", 1, objects, pages.cElems,
                                                  pages.pElems, 0, 0, nullptr);
        // GetPages hands over an array the caller must free, so the result is kept in hr until
        // that is done.
        CoTaskMemFree(pages.pElems);
        return hr;
    }

    // Members are destroyed in reverse order, so the filter is released before the fake system it
    // works with.
    FakeV4l2System system;
    std::shared_ptr<FakeV4l2Device> camera = FakeV4l2System::MakeCamera("Fake Camera");
    ComPtr<V4l2CaptureFilter> filter;
};

TEST_F(PropertyFrame, BuildsOneTabPerControlClassWithTheRightEditors)
{
    // Without this flag the test would pass if the hook never ran, since the other checks are
    // inside it.
    bool shown = false;
    EXPECT_EQ(Show([&](QDialog& dialog) {
                  shown = true;
                  EXPECT_EQ(dialog.windowTitle(), "Video Capture");
                  EXPECT_EQ(TabTitles(dialog), (QStringList{"User Controls", "Camera Controls", "Capture Format"}));

                  // The slider and the spin box carry the same name and are told apart by their
                  // widget type.
                  auto* slider = widget_test::Named<QSlider>(dialog, "Brightness");
                  auto* spin = widget_test::Named<QSpinBox>(dialog, "Brightness");
                  EXPECT_TRUE(slider && spin);
                  // ASSERT macros return without a value, which a hook returning int does not
                  // allow, so null pointers are guarded by hand.
                  if (slider && spin) {
                      EXPECT_EQ(slider->minimum(), 0);
                      EXPECT_EQ(slider->maximum(), 255);
                      EXPECT_EQ(spin->value(), 128);
                      // isEnabledTo looks at the widget and its parents below the dialog, so the
                      // state of the dialog itself does not matter.
                      EXPECT_TRUE(slider->isEnabledTo(&dialog));
                  }
                  auto* automatic = widget_test::Named<QCheckBox>(dialog, "White Balance, Automatic");
                  EXPECT_TRUE(automatic && automatic->isChecked());
                  auto* menu = widget_test::Named<QComboBox>(dialog, "Power Line Frequency");
                  EXPECT_TRUE(menu);
                  if (menu) {
                      EXPECT_EQ(menu->count(), 3);
                      EXPECT_EQ(menu->currentText(), "50 Hz");
                  }
                  // Controls that cannot be changed now, whether inactive like this one or
                  // read-only like the zoom, are still shown but disabled.
                  auto* inactive = widget_test::Named<QSpinBox>(dialog, "White Balance Temperature");
                  EXPECT_TRUE(inactive && !inactive->isEnabledTo(&dialog));
                  auto* readOnly = widget_test::Named<QSlider>(dialog, "Zoom, Absolute");
                  EXPECT_TRUE(readOnly && !readOnly->isEnabledTo(&dialog));
                  auto* button = widget_test::Named<QPushButton>(dialog, "Pan, Reset");
                  EXPECT_TRUE(button && button->isEnabledTo(&dialog));
                  // Closing with Rejected still gives S_OK from the frame, as cancelling is no
                  // error.
                  return int(QDialog::Rejected);
              }),
              S_OK);
    EXPECT_TRUE(shown);
}

TEST_F(PropertyFrame, ChangesReachTheDeviceWhichIsOpenOnlyWhileThePagesShow)
{
    // Creating the filter opens nothing; the one handle seen inside the hook comes from showing
    // the pages.
    EXPECT_EQ(camera->OpenHandles(), 0);
    EXPECT_EQ(Show([&](QDialog& dialog) {
                  EXPECT_EQ(camera->OpenHandles(), 1);
                  if (auto* spin = widget_test::Named<QSpinBox>(dialog, "Brightness")) {
                      // The change is written at once: the device has 200 while the dialog is
                      // still open, and the slider follows.
                      spin->setValue(200);
                      EXPECT_EQ(camera->ControlValue(V4L2_CID_BRIGHTNESS), 200);
                      EXPECT_EQ(widget_test::Named<QSlider>(dialog, "Brightness")->value(), 200);
                  }
                  if (auto* menu = widget_test::Named<QComboBox>(dialog, "Power Line Frequency")) {
                      // Qt emits activated only when a user picks an entry, not when code sets the
                      // index, so the signal is sent by hand.
                      emit menu->activated(2);
                      EXPECT_EQ(camera->ControlValue(V4L2_CID_POWER_LINE_FREQUENCY), 2);
                  }
                  if (auto* automatic = widget_test::Named<QCheckBox>(dialog, "White Balance, Automatic")) {
                      // The box starts out checked, so one click turns the control to 0.
                      automatic->click();
                      EXPECT_EQ(camera->ControlValue(V4L2_CID_AUTO_WHITE_BALANCE), 0);
                  }
                  if (auto* button = widget_test::Named<QPushButton>(dialog, "Pan, Reset")) {
                      button->click();
                      // A button control has no value to read back, so the fake counts its
                      // presses.
                      EXPECT_EQ(camera->ButtonPresses(V4L2_CID_PAN_RESET), 1);
                  }
                  return int(QDialog::Accepted);
              }),
              S_OK);
    EXPECT_EQ(camera->ControlValue(V4L2_CID_BRIGHTNESS), 200);
    EXPECT_EQ(camera->OpenHandles(), 0) << "the pages did not let the node go";
}

TEST_F(PropertyFrame, DriversWithOnlyTheOldControlQueryShowTheSameControls)
{
    // The walk must then rely on the older query, and the checks below expect the same classes,
    // order and kinds as before.
    camera->SetExtendedControlQueries(false);
    std::vector<DeviceControlClass> classes;
    ASSERT_EQ(QueryAs<IDeviceControls>(static_cast<IBaseFilter*>(filter.get()))->GetControls(&classes), S_OK);
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].name, "User Controls");
    // The positions matter below: index 2 is the menu with three entries and index 3 the control
    // that cannot be edited.
    ASSERT_EQ(classes[0].controls.size(), 4u);
    EXPECT_EQ(classes[0].controls[2].kind, ControlKind::Menu);
    EXPECT_EQ(classes[0].controls[2].menu.size(), 3u);
    EXPECT_FALSE(classes[0].controls[3].editable);
    EXPECT_EQ(classes[1].controls[0].kind, ControlKind::Button);
}

TEST_F(PropertyFrame, AControlWalkThatRepeatsOrGoesOnWithoutEndStopsWithOneDebugLine)
{
    // Ids of this class lie above those of the user and camera classes, so a walk in rising id
    // order reaches the extras after the camera's own controls.
    constexpr std::uint32_t kFirstExtra = V4L2_CID_IMAGE_PROC_CLASS_BASE + 1;
    for (const bool extended : {true, false}) {
        for (const bool repeats : {true, false}) {
            SCOPED_TRACE(std::string(extended ? "extended queries, " : "old queries, ") +
                         (repeats ? "the same control again and again" : "2,000 controls more"));
            auto device = FakeV4l2System::MakeCamera("Broken Camera");
            device->SetExtendedControlQueries(extended);
            if (repeats) {
                // The repeats go far past the limit of 1,024, so the list cannot end because the
                // device ran out of answers.
                device->RepeatNextControl(V4L2_CID_BRIGHTNESS, 100000);
            } else {
                for (std::uint32_t i = 0; i < 2000; ++i)
                    device->AddControl({kFirstExtra + i,
                                        V4L2_CTRL_TYPE_INTEGER,
                                        "Extra " + std::to_string(i),
                                        0,
                                        1,
                                        1,
                                        0,
                                        0,
                                        {},
                                        {},
                                        0,
                                        0});
            }
            // The sum gives each case its own node, from video1 for old queries without repeats to
            // video4 for extended queries with them; video0 is the fixture's camera.
            system.Add("/dev/video" + std::to_string(extended * 2 + repeats + 1), device);
            ComPtr<V4l2CaptureFilter> broken;
            ASSERT_EQ(V4l2CaptureFilter::Create(
                          {"/dev/video" + std::to_string(extended * 2 + repeats + 1), "Broken", ""}, &broken),
                      S_OK);
            std::vector<std::string> lines;
            std::vector<DeviceControlClass> classes;
            {
                // The capture covers only the call to GetControls, so lines holds nothing from the
                // setup or the checks.
                debug_output::ScopedCapture capture([&](const std::string& line) { lines.push_back(line); });
                ASSERT_EQ(QueryAs<IDeviceControls>(static_cast<IBaseFilter*>(broken.get()))->GetControls(&classes),
                          S_OK);
            }
            // Class captions are not counted here, as they give the classes their names and are
            // not entries in controls.
            std::size_t controls = 0;
            for (const DeviceControlClass& c : classes)
                controls += c.controls.size();
            if (repeats) {
                // What came before the repeat stays: the user class's first control.
                ASSERT_EQ(classes.size(), 1u);
                ASSERT_EQ(classes[0].controls.size(), 1u);
                EXPECT_EQ(classes[0].controls[0].name, "Brightness");
                // The id in the message is V4L2_CID_BRIGHTNESS, the control set to repeat. One
                // line is expected, however many repeats were left.
                EXPECT_EQ(lines,
                          (std::vector<std::string>{
                              "Device controls: the driver gave control 0x00980900 again; the list ends there\n"}));
            } else {
                // 1,024 answers: the camera's 8 (6 controls, 2 class captions) and 1,016 extra.
                EXPECT_EQ(controls, 6u + 1016u);
                // The other 984 of the 2,000 extras are left out, and the cut is reported once.
                EXPECT_EQ(lines, (std::vector<std::string>{"Device controls: more than 1024; the list ends there\n"}));
            }
        }
    }
}

TEST_F(PropertyFrame, APageClassThatCannotBeMadeShowsNoFrame)
{
    bool shown = false;
    property_frame::ScopedHook hook([&](QDialog&) {
        shown = true;
        return 0;
    });
    // No page class is registered under this id, so the frame fails before there is a dialog to
    // show.
    const CLSID missing = MakeGuid("00000000-1111-2222-3333-444444444444");
    IUnknown* objects[] = {static_cast<IBaseFilter*>(filter.get())};
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, L"x", 1, objects, 1, &missing, 0, 0, nullptr), REGDB_E_CLASSNOTREG);
    // The class is missing here too, so E_POINTER shows that the null object array is noticed
    // first.
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, L"x", 1, nullptr, 1, &missing, 0, 0, nullptr), E_POINTER);
    EXPECT_FALSE(shown);
}

// A QLabel left to detect its format would take this name for rich text and show a bold "Gain"
// without the tags. The test expects the tags to come through as plain characters.
TEST(PropertyFrameNames, AControlNameThatLooksLikeMarkupShowsAsTheDriverGaveIt)
{
    RegisterDeviceClasses();
    FakeV4l2System system;
    auto camera = std::make_shared<FakeV4l2Device>("Fake Camera");
    camera->AddFormat({V4L2_PIX_FMT_YUYV, {{176, 144}}, std::nullopt, {{1, 30}}});
    camera->AddControl({V4L2_CID_GAIN, V4L2_CTRL_TYPE_INTEGER, "<b>Gain</b><br>", 0, 255, 1, 8, 0, {}, {}, 8, 0});
    system.Add("/dev/video0", camera);
    ComPtr<V4l2CaptureFilter> filter;
    ASSERT_EQ(V4l2CaptureFilter::Create({"/dev/video0", "Fake Camera", ""}, &filter), S_OK);
    ComPtr<ISpecifyPropertyPages> specify = QueryAs<ISpecifyPropertyPages>(static_cast<IBaseFilter*>(filter.get()));
    ASSERT_TRUE(specify);
    CAUUID pages{};
    ASSERT_EQ(specify->GetPages(&pages), S_OK);
    // The texts are copied out inside the hook, because the labels belong to the dialog. The list
    // is declared before the hook that refers to it, so it outlives it.
    QStringList read;
    property_frame::ScopedHook hook([&](QDialog& dialog) {
        // What a screen reader reads, which is what the label shows.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            read << QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        return int(QDialog::Rejected);
    });
    IUnknown* objects[] = {static_cast<IBaseFilter*>(filter.get())};
    EXPECT_EQ(
        OleCreatePropertyFrame(nullptr, 0, 0, L"Video Capture", 1, objects, pages.cElems, pages.pElems, 0, 0, nullptr),
        S_OK);
    CoTaskMemFree(pages.pElems);
    // The dialog may have other labels, so the name only has to be among the texts; on failure all
    // of them are printed.
    EXPECT_TRUE(read.contains("<b>Gain</b><br>")) << read.join('|').toStdString();
}

// What is kept of each camera: its identity, the capture format chosen for it and offered first,
// the control values set on it and set again at each open, and what its pages follow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/CaptureFormats.h"
#include "platform/media/devices/DeviceClasses.h"
#include "platform/media/devices/DeviceNodes.h"
#include "platform/media/devices/PropertyFrame.h"
#include "platform/media/devices/StoredControls.h"
#include "platform/media/devices/V4l2CaptureFilter.h"
#include "platform/media/graph/SystemClock.h"
#include "tests/fakes/EventRecordingGraph.h"
#include "tests/fakes/FakeV4l2System.h"
#include "tests/fakes/MemoryCameraSettings.h"
#include "tests/fakes/TestSinkFilter.h"
#include "tests/support/DebugLines.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetLookup.h"

namespace {
// Tests what is remembered of a camera between opens, against a fake V4L2 system and a settings
// store held in memory. DeviceNodes gives each camera an identity, and the store files values
// under it, so they follow the camera from one device node to another. Values set through
// IDeviceControls go to the driver and into the store as text; opening the device parses that text
// and writes the values back, automatic modes first, dropping those the camera cannot take. The
// last test runs the property pages over the same filter and store, and checks that driver events
// update widgets without being written back.
constexpr const char* kIdentity = "platform:fake Fake Camera";

struct IdentityCase {
    const char* name;
    std::vector<std::string> links;
    const char* busInfo;
    const char* expected;
};

class CameraIdentity : public testing::TestWithParam<IdentityCase> {};

TEST_P(CameraIdentity, ComesFromTheByIdLinkElseTheByPathLinkElseBusAndCard)
{
    FakeV4l2System system;
    FakeV4l2Device& camera = system.Add("/dev/video3", "Cam");
    camera.AddFormat({V4L2_PIX_FMT_YUYV, {{176, 144}}, std::nullopt, {{1, 30}}});
    camera.SetBusInfo(GetParam().busInfo);
    // In the SerialLinkFirst case the by-path link is added before the by-id one, so by-id must
    // win by its kind and not by its place in the list.
    for (const std::string& link : GetParam().links)
        system.AddLink(link, "/dev/video3");
    const std::vector<DeviceNode> nodes = DeviceNodes::Find();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].identity, GetParam().expected);
}

// Each case's name becomes part of the test's name, so it may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rules, CameraIdentity,
    testing::Values(IdentityCase{"SerialLinkFirst",
                                 {"/dev/v4l/by-path/pci-0000:00:14.0-usb-0:2:1.0-video-index0",
                                  "/dev/v4l/by-id/usb-Acme_Cam_SN42-video-index0"},
                                 "usb-0000:00:14.0-2",
                                 "/dev/v4l/by-id/usb-Acme_Cam_SN42-video-index0"},
                    IdentityCase{"PortLinkWithoutSerial",
                                 {"/dev/v4l/by-path/pci-0000:00:14.0-usb-0:2:1.0-video-index0"},
                                 "usb-0000:00:14.0-2",
                                 "/dev/v4l/by-path/pci-0000:00:14.0-usb-0:2:1.0-video-index0"},
                    IdentityCase{"BusAndCardWithoutLinks", {}, "platform:vivid-000", "platform:vivid-000 Cam"}),
    [](const auto& named) { return std::string(named.param.name); });

TEST(CameraIdentityTwins, TwoCamerasOfOneCardNameAreToldApart)
{
    FakeV4l2System system;
    for (const char* path : {"/dev/video0", "/dev/video2"}) {
        FakeV4l2Device& camera = system.Add(path, "Twin");
        camera.AddFormat({V4L2_PIX_FMT_YUYV, {{176, 144}}, std::nullopt, {{1, 30}}});
        // path[10] is the digit after "/dev/video", which gives the twins bus names ending in 0
        // and 2. With no links added, the bus is all that tells them apart.
        camera.SetBusInfo(std::string("usb-0000:00:14.0-") + path[10]);
    }
    const std::vector<DeviceNode> nodes = DeviceNodes::Find();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].card, nodes[1].card);
    EXPECT_NE(nodes[0].identity, nodes[1].identity);
}

TEST(CaptureFormatChoiceText, ReadsBackWhatItWritesAndRefusesTheMalformed)
{
    const CaptureFormatChoice choice{V4L2_PIX_FMT_YUYV, 640, 360, {1, 30}};
    EXPECT_EQ(choice.ToText(), "YUYV:640x360:1/30");
    EXPECT_EQ(CaptureFormatChoice::FromText(choice.ToText()), choice);
    // In turn: nothing, missing parts, a zero width, a zero denominator, trailing text and a
    // negative width. One bad part refuses the whole text.
    for (const char* bad :
         {"", "YUYV", "YUYV:640x360", "YUYV:0x360:1/30", "YUYV:640x360:1/0", "YUYV:640x360:1/30x", "YUYV:-1x360:1/30"})
        EXPECT_FALSE(CaptureFormatChoice::FromText(bad)) << bad;
}

TEST(StoredControlsText, KeepsTheLastValueOfEachControlAndSkipsMalformedEntries)
{
    // "junk", the bad number 0xzz and the entry without a value are skipped. The second 0x00980900
    // replaces the first and takes the later place, so 0x00980901 now comes before it.
    const auto values = StoredControls::Parse("0x00980900=200,junk,0x00980901=-5,0xzz=1,0x00980900=201,0x1=");
    using Entry = std::pair<std::uint32_t, std::int64_t>;
    EXPECT_EQ(values, (std::vector<Entry>{{0x00980901, -5}, {0x00980900, 201}}));
    EXPECT_EQ(StoredControls::Format(values), "0x00980901=-5,0x00980900=201");
}

// A camera with an automatic exposure mode that governs the exposure time, and the filter over it.
class CameraSettings : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterDeviceClasses();
        camera->AddControl({V4L2_CID_CONTRAST, V4L2_CTRL_TYPE_INTEGER, "Contrast", 0, 255, 1, 128, 0, {}, {}, 128, 0});
        // The range is 0 to 3, but only 1 and 3 have names, so 0 and 2 are in range without being
        // choices. The camera starts at 3, an automatic mode, which is why the exposure time below
        // starts inactive.
        camera->AddControl({V4L2_CID_EXPOSURE_AUTO,
                            V4L2_CTRL_TYPE_MENU,
                            "Auto Exposure",
                            0,
                            3,
                            1,
                            3,
                            0,
                            {"", "Manual Mode", "", "Aperture Priority Mode"},
                            {},
                            3,
                            0});
        camera->AddControl({V4L2_CID_EXPOSURE_ABSOLUTE,
                            V4L2_CTRL_TYPE_INTEGER,
                            "Exposure Time, Absolute",
                            3,
                            2047,
                            1,
                            250,
                            V4L2_CTRL_FLAG_INACTIVE,
                            {},
                            {},
                            250,
                            0});
        // The volatile flag marks a value the driver may change by itself, so a value set here is
        // not worth keeping.
        camera->AddControl(
            {V4L2_CID_GAIN, V4L2_CTRL_TYPE_INTEGER, "Gain", 0, 100, 1, 0, V4L2_CTRL_FLAG_VOLATILE, {}, {}, 0, 0});
        // The exposure time can be set while the mode is 1, Manual Mode, and is inactive
        // otherwise.
        camera->Govern(V4L2_CID_EXPOSURE_AUTO, 1, V4L2_CID_EXPOSURE_ABSOLUTE);
        system.Add("/dev/video0", camera);
        // The identity is handed in directly instead of being found by DeviceNodes, so the tests
        // can file values under kIdentity before the device is opened.
        ASSERT_EQ(V4l2CaptureFilter::Create({"/dev/video0", "Fake Camera", "platform:fake", kIdentity}, &filter), S_OK);
    }

    std::string Stored(const char* key) { return store.Read(kIdentity, key); }
    ComPtr<IDeviceControls> Controls() { return QueryAs<IDeviceControls>(static_cast<IBaseFilter*>(filter.get())); }

    // Members are destroyed in reverse order: the filter goes first, while the camera, the system
    // and the store it works with still exist.
    MemoryCameraSettings store;
    FakeV4l2System system;
    std::shared_ptr<FakeV4l2Device> camera = FakeV4l2System::MakeCamera("Fake Camera");
    ComPtr<V4l2CaptureFilter> filter;
};

TEST_F(CameraSettings, ValuesTheUserSetsAreKeptAndSetAgainAtTheNextOpenAfterADriverReload)
{
    {
        // The block releases the controls interface before the open handles are counted.
        ComPtr<IDeviceControls> controls = Controls();
        ASSERT_EQ(controls->SetControl(V4L2_CID_BRIGHTNESS, 200), S_OK);
        ASSERT_EQ(controls->SetControl(V4L2_CID_CONTRAST, 100), S_OK);
        ASSERT_EQ(controls->SetControl(V4L2_CID_PAN_RESET, 1), S_OK);       // a button: not kept
        ASSERT_EQ(controls->SetControl(V4L2_CID_GAIN, 40), S_OK);           // volatile: not kept
        EXPECT_NE(controls->SetControl(V4L2_CID_ZOOM_ABSOLUTE, 200), S_OK); // read-only
    }
    // Brightness and contrast, in the order they were set. The other three attempts leave no trace
    // in the store.
    EXPECT_EQ(Stored(camera_settings::kControlsKey), "0x00980900=200,0x00980901=100");
    ASSERT_EQ(system.OpenHandles(), 0);

    // The driver is reloaded: its controls are back at their defaults, under a new node.
    system.Remove("/dev/video0");
    auto reloaded = FakeV4l2System::MakeCamera("Fake Camera");
    reloaded->AddControl({V4L2_CID_CONTRAST, V4L2_CTRL_TYPE_INTEGER, "Contrast", 0, 255, 1, 128, 0, {}, {}, 128, 0});
    system.Add("/dev/video1", reloaded);
    ComPtr<V4l2CaptureFilter> again;
    // Another node path but the same identity, and the identity is what finds the kept values.
    ASSERT_EQ(V4l2CaptureFilter::Create({"/dev/video1", "Fake Camera", "platform:fake", kIdentity}, &again), S_OK);
    ComPtr<EventRecordingGraph> graph = MakeCom<EventRecordingGraph>();
    // Joining a graph opens the device, and the kept values are written at that moment: brightness
    // goes to 200 and contrast to 100 without a call to SetControl.
    ASSERT_EQ(again->JoinFilterGraph(graph.get(), L"Video Capture"), S_OK);
    EXPECT_EQ(reloaded->ControlValue(V4L2_CID_BRIGHTNESS), 200);
    EXPECT_EQ(reloaded->ControlValue(V4L2_CID_CONTRAST), 100);
    // A filter holds its graph without a reference, and graph is destroyed before again, so the
    // filter has to leave first.
    again->JoinFilterGraph(nullptr, nullptr);
}

TEST_F(CameraSettings, AutomaticModesGoFirstAndTheControlsTheyMakeInactiveAreLeft)
{
    // Stored as a user set them: the exposure time while in manual mode, then the mode.
    store.Write(kIdentity, camera_settings::kControlsKey, "0x009a0902=500,0x00980900=90,0x009a0901=1");
    ASSERT_EQ(filter->OpenDevice(), S_OK);
    // The mode is stored last but written first; the other two keep their stored order. Written in
    // stored order, the exposure time would meet a camera still in automatic mode and be left out.
    const std::vector<std::uint32_t> expected{V4L2_CID_EXPOSURE_AUTO, V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_BRIGHTNESS};
    EXPECT_EQ(camera->ControlWrites(), expected);
    EXPECT_EQ(camera->ControlValue(V4L2_CID_EXPOSURE_ABSOLUTE), 500);
    filter->CloseDevice();

    // With the automatic mode kept instead, the exposure time is not set but stays kept.
    store.Write(kIdentity, camera_settings::kControlsKey, "0x009a0902=700,0x009a0901=3");
    // The first open left the camera in manual mode, so the flag is set by hand to give the state
    // an automatic mode brings.
    camera->SetControlFlagsElsewhere(V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CTRL_FLAG_INACTIVE);
    ASSERT_EQ(filter->OpenDevice(), S_OK);
    // 500 is left from the first open. The stored 700 was skipped as inactive, which is no reason
    // to drop it: it can still apply once the mode is manual again.
    EXPECT_EQ(camera->ControlValue(V4L2_CID_EXPOSURE_ABSOLUTE), 500);
    EXPECT_EQ(Stored(camera_settings::kControlsKey), "0x009a0902=700,0x009a0901=3");
    filter->CloseDevice();
}

TEST_F(CameraSettings, StoredValuesTheDriverNoLongerTakesAreDroppedWithOneLineEach)
{
    test_env::DebugLines lines;
    camera->FailIoctl(VIDIOC_S_CTRL, EINVAL, 1); // refuses the first value set: contrast
    store.Write(kIdentity, camera_settings::kControlsKey,
                "0x00980901=100,0x00980900=300,0x00989999=1,0x00980918=7,0x00980900=210");
    ASSERT_EQ(filter->OpenDevice(), S_OK);
    filter->CloseDevice();
    // The later brightness replaced the out-of-range one; power-line frequency 7 is no choice.
    EXPECT_EQ(Stored(camera_settings::kControlsKey), "0x00980900=210");
    EXPECT_EQ(camera->ControlValue(V4L2_CID_BRIGHTNESS), 210);
    const std::vector<std::string> dropped = lines.Lines();
    // Five entries give three lines. Contrast is refused, 0x00989999 is unknown and 7 is out of
    // range, while the brightness of 300 was replaced by 210 during parsing and so is never tried
    // or reported.
    ASSERT_EQ(dropped.size(), 3u) << lines.All();
    EXPECT_NE(dropped[0].find("Contrast (0x00980901) dropped: the driver refused it"), std::string::npos);
    EXPECT_NE(dropped[1].find("(0x00989999) dropped: the camera has no such control"), std::string::npos);
    EXPECT_NE(dropped[2].find("7 of control Power Line Frequency (0x00980918) dropped: outside the control's range"),
              std::string::npos);

    // A menu index inside the range that names no choice.
    store.Write(kIdentity, camera_settings::kControlsKey, "0x009a0901=2");
    ASSERT_EQ(filter->OpenDevice(), S_OK);
    filter->CloseDevice();
    // The only entry was dropped, which leaves empty text in the store.
    EXPECT_EQ(Stored(camera_settings::kControlsKey), "");
    EXPECT_NE(lines.All().find("Auto Exposure (0x009a0901) dropped: not one of the control's choices"),
              std::string::npos);
}

TEST_F(CameraSettings, DefaultsSetTheDriversDefaultsAndForgetTheKeptValues)
{
    ComPtr<IDeviceControls> controls = Controls();
    ASSERT_EQ(controls->SetControl(V4L2_CID_BRIGHTNESS, 10), S_OK);
    // Manual mode has to come first, or the exposure time of 900 on the next line could not be
    // set.
    ASSERT_EQ(controls->SetControl(V4L2_CID_EXPOSURE_AUTO, 1), S_OK);
    ASSERT_EQ(controls->SetControl(V4L2_CID_EXPOSURE_ABSOLUTE, 900), S_OK);
    ASSERT_FALSE(Stored(camera_settings::kControlsKey).empty());
    ASSERT_EQ(controls->SetDefaults(), S_OK);
    EXPECT_EQ(camera->ControlValue(V4L2_CID_BRIGHTNESS), 128);
    EXPECT_EQ(camera->ControlValue(V4L2_CID_EXPOSURE_AUTO), 3);
    // The automatic mode came back first, so the exposure time it governs was left.
    EXPECT_EQ(camera->ControlValue(V4L2_CID_EXPOSURE_ABSOLUTE), 900);
    // Everything kept is forgotten, including the exposure time that was not reset in the camera.
    EXPECT_EQ(Stored(camera_settings::kControlsKey), "");
}

// Shows the filter's pages with driver in place of the modal loop.
HRESULT ShowPages(V4l2CaptureFilter& filter, property_frame::Hook driver)
{
    ComPtr<ISpecifyPropertyPages> specify = QueryAs<ISpecifyPropertyPages>(static_cast<IBaseFilter*>(&filter));
    CAUUID pages{};
    EXPECT_EQ(specify->GetPages(&pages), S_OK);
    IUnknown* objects[] = {static_cast<IBaseFilter*>(&filter)};
    // The hook receives the finished dialog and its return value ends the frame, so no user is
    // needed. It is removed when this function returns.
    property_frame::ScopedHook scoped(std::move(driver));
    const HRESULT hr = OleCreatePropertyFrame(nullptr, 0, 0, L"Video Capture", 1, objects, pages.cElems, pages.pElems,
                                              0, 0, nullptr);
    // GetPages allocates the array and the caller owns it; it is freed after the frame has
    // finished with it.
    CoTaskMemFree(pages.pElems);
    return hr;
}

TEST_F(CameraSettings, ThePageFollowsChangesMadeElsewhereAndWritesNothingBack)
{
    EXPECT_EQ(ShowPages(*filter,
                        [&](QDialog& dialog) {
                            // The slider and the spin box share one name, so the widget type tells
                            // them apart.
                            auto* slider = widget_test::Named<QSlider>(dialog, "Brightness");
                            auto* spin = widget_test::Named<QSpinBox>(dialog, "Brightness");
                            auto* exposure = widget_test::Named<QSlider>(dialog, "Exposure Time, Absolute");
                            EXPECT_TRUE(slider && spin && exposure);
                            // ASSERT macros return void and cannot be used in a lambda that
                            // returns int, so null widgets are caught by hand before they are
                            // used.
                            if (!slider || !spin || !exposure)
                                return int(QDialog::Rejected);
                            EXPECT_EQ(camera->Subscriptions(), 10); // every control the pages show
                            EXPECT_FALSE(exposure->isEnabled());
                            // Taken before the outside changes, so any write the page makes in
                            // answer to them raises the count checked below.
                            const std::size_t writes = camera->ControlWrites().size();

                            camera->ChangeControlElsewhere(V4L2_CID_BRIGHTNESS, 50);
                            // The change reaches the page as a driver event, not within the call
                            // above, so the event loop has to run until the slider shows it.
                            EXPECT_TRUE(test_env::PumpUntil([&] { return slider->value() == 50; }, 5000));
                            EXPECT_EQ(spin->value(), 50);
                            camera->SetControlFlagsElsewhere(V4L2_CID_EXPOSURE_ABSOLUTE, 0);
                            EXPECT_TRUE(test_env::PumpUntil([&] { return exposure->isEnabled(); }, 5000));
                            camera->SetControlFlagsElsewhere(V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CTRL_FLAG_INACTIVE);
                            EXPECT_TRUE(test_env::PumpUntil([&] { return !exposure->isEnabled(); }, 5000));
                            // Moving a slider from code emits the same signal as a user's drag.
                            // The page must tell the two apart, or each event would go back to the
                            // camera and be kept as the user's choice.
                            EXPECT_EQ(camera->ControlWrites().size(), writes) << "an update was written back";
                            EXPECT_TRUE(Stored(camera_settings::kControlsKey).empty());

                            // Defaults, on the first tab.
                            slider->setValue(20);
                            // A change made on the page goes to the camera and the store at once,
                            // without OK or Apply.
                            EXPECT_EQ(camera->ControlValue(V4L2_CID_BRIGHTNESS), 20);
                            EXPECT_FALSE(Stored(camera_settings::kControlsKey).empty());
                            auto* defaults = widget_test::Named<QPushButton>(dialog, "Defaults");
                            EXPECT_TRUE(defaults);
                            if (defaults)
                                defaults->click();
                            EXPECT_EQ(camera->ControlValue(V4L2_CID_BRIGHTNESS), 128);
                            // The button resets the camera and the page together: 20 returns to
                            // the default of 128 in both.
                            EXPECT_EQ(slider->value(), 128);
                            EXPECT_TRUE(Stored(camera_settings::kControlsKey).empty());
                            // Closing with Rejected still makes the frame return S_OK, as
                            // ShowPages is expected to report.
                            return int(QDialog::Rejected);
                        }),
              S_OK);
    // Closing the pages must end every event subscription and close the device they had open.
    EXPECT_EQ(camera->Subscriptions(), 0);
    EXPECT_EQ(system.OpenHandles(), 0);
}
} // namespace

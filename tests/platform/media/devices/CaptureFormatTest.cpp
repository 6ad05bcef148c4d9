// The Capture Format page and the format chosen for a camera: what the page lists, what OK and
// Apply keep, the choice offered first at the next graph and the fall-back when the driver
// refuses it, and the totals the capture filter reports while it streams.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "platform/media/MediaPlatform.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/DeviceClasses.h"
#include "platform/media/devices/PropertyFrame.h"
#include "platform/media/devices/V4l2CaptureFilter.h"
#include "platform/media/graph/SourceStatistics.h"
#include "platform/media/graph/SystemClock.h"
#include "tests/fakes/EventRecordingGraph.h"
#include "tests/fakes/FakeV4l2System.h"
#include "tests/fakes/MemoryCameraSettings.h"
#include "tests/fakes/TestSinkFilter.h"
#include "tests/support/DebugLines.h"
#include "tests/support/WidgetLookup.h"

namespace {
// Follows one chosen capture format from the page to the stream, with a fake camera feeding a test
// sink. The page writes the choice to the store as text such as MJPG:640x480:1/30, filed under the
// camera's identity. When the pin connects, the filter offers that choice ahead of the format set
// by the caller, and falls back with one debug line if the driver refuses it or no longer lists
// it. Other tests cover the device errors kept for a message, the count of skipped frames, and a
// compressed choice decoded in a full graph. The fixture must disconnect and release everything so
// that no device handle stays open.
constexpr const char* kIdentity = "/dev/v4l/by-id/usb-Fake_Camera_SN1-video-index0";

QStringList Items(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

// Picks the item of combo whose text starts with text, as a user does.
bool Choose(QComboBox& combo, const QString& text)
{
    // The first item with the prefix wins. With no match nothing is changed and false is returned,
    // so callers assert on the result.
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemText(i).startsWith(text)) {
            combo.setCurrentIndex(i);
            // setCurrentIndex does not emit activated, which Qt keeps for picks made by the user,
            // so it is emitted by hand.
            emit combo.activated(i);
            return true;
        }
    return false;
}

class CaptureFormat : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterDeviceClasses();
        camera->SetFormatDescription(V4L2_PIX_FMT_YUYV, "YUYV 4:2:2");
        camera->SetFormatDescription(V4L2_PIX_FMT_MJPEG, "Motion-JPEG");
        camera->SetFormatDescription(V4L2_PIX_FMT_NV12, "Y/UV 4:2:0");
        // NV12 is given as ranges instead of lists: widths 160 to 1280 in steps of 16, heights 120
        // to 720 in steps of 8, and frame intervals from 1/60 to 1/5 of a second. The YUYV and
        // MJPEG modes come with MakeCamera.
        camera->AddFormat({V4L2_PIX_FMT_NV12,
                           {},
                           v4l2_frmsize_stepwise{160, 1280, 16, 120, 720, 8},
                           {},
                           v4l2_frmival_stepwise{{1, 60}, {1, 5}, {1, 1}}});
        system.Add("/dev/video0", camera);
        ASSERT_EQ(V4l2CaptureFilter::Create({"/dev/video0", "Fake Camera", "usb-1", kIdentity}, &filter), S_OK);
    }
    void TearDown() override
    {
        // Streaming stops before the pins part, and each pin is disconnected separately because
        // one pin's Disconnect does not clear the other. Tests that never connected skip this.
        if (filter->GetPin(0)->IsConnected()) {
            filter->Stop();
            sink->Stop();
            filter->GetPin(0)->Disconnect();
            sink->InputPin()->Disconnect();
        }
        filter->JoinFilterGraph(nullptr, nullptr);
        sink->JoinFilterGraph(nullptr, nullptr);
        // The last reference goes here, ahead of the check that the device was closed.
        filter = nullptr;
        EXPECT_EQ(system.OpenHandles(), 0);
    }

    // Shows the filter's pages; driver plays the user on the built frame.
    void ShowPages(const std::function<void(QDialog&)>& driver)
    {
        ComPtr<ISpecifyPropertyPages> specify = QueryAs<ISpecifyPropertyPages>(static_cast<IBaseFilter*>(filter.get()));
        CAUUID pages{};
        ASSERT_EQ(specify->GetPages(&pages), S_OK);
        IUnknown* objects[] = {static_cast<IBaseFilter*>(filter.get())};
        // The driver's checks run inside the hook. Without this flag, a frame that was never built
        // would pass with none of them made.
        bool shown = false;
        {
            property_frame::ScopedHook hook([&](QDialog& dialog) {
                shown = true;
                driver(dialog);
                // The pressed button has set the dialog's result by now. The driver itself returns
                // void, which lets it use ASSERT macros.
                return dialog.result();
            });
            EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, L"Video Capture", 1, objects, pages.cElems, pages.pElems, 0,
                                             0, nullptr),
                      S_OK);
        }
        CoTaskMemFree(pages.pElems);
        EXPECT_TRUE(shown);
    }
    static void Press(QDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        dialog.findChild<QDialogButtonBox*>()->button(which)->click();
    }

    // Joins a graph and connects the pin to the sink as Render would, ProbeFormats having set
    // the 176x144 format first; the status of the connection.
    HRESULT Connect()
    {
        EXPECT_EQ(filter->JoinFilterGraph(graph.get(), L"Video Capture"), S_OK);
        sink->JoinFilterGraph(graph.get(), L"Sink");
        filter->SetSyncSource(clock.get());
        sink->SetSyncSource(clock.get());
        ComPtr<IAMStreamConfig> config = QueryAs<IAMStreamConfig>(filter->GetPin(0));
        // 333333 units of 100 ns make 1/30 of a second.
        MediaType small = MediaType::Video(MEDIASUBTYPE_YUY2, FOURCC_YUY2, 16, 176, 144, 333333);
        EXPECT_EQ(config->SetFormat(&small.get()), S_OK);
        // No media type is named, so the pins settle on one by going through the formats the
        // filter offers, in order.
        return filter->GetPin(0)->Connect(sink->InputPin(), nullptr);
    }
    std::string Stored() { return store.Read(kIdentity, camera_settings::kFormatKey); }

    MemoryCameraSettings store;
    FakeV4l2System system;
    std::shared_ptr<FakeV4l2Device> camera = FakeV4l2System::MakeCamera("Fake Camera");
    ComPtr<V4l2CaptureFilter> filter;
    ComPtr<EventRecordingGraph> graph = MakeCom<EventRecordingGraph>();
    ComPtr<IReferenceClock> clock = MakeCom<CSystemClock>();
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>();
};

TEST_F(CaptureFormat, ThePageListsFormatsSizesAndRatesAndOkKeepsTheChoice)
{
    ShowPages([&](QDialog& dialog) {
        auto* tabs = dialog.findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        EXPECT_EQ(tabs->tabText(tabs->count() - 1), "Capture Format");
        auto* format = widget_test::Named<QComboBox>(dialog, "Pixel format");
        auto* size = widget_test::Named<QComboBox>(dialog, "Frame size");
        auto* rate = widget_test::Named<QComboBox>(dialog, "Frame rate");
        auto* width = widget_test::Named<QSpinBox>(dialog, "Frame width");
        auto* height = widget_test::Named<QSpinBox>(dialog, "Frame height");
        auto* inUse = widget_test::Named<QLabel>(dialog, "Format in use");
        ASSERT_TRUE(format && size && rate && width && height && inUse);
        EXPECT_EQ(Items(*format),
                  (QStringList{"YUYV 4:2:2 (YUYV)", "Motion-JPEG (MJPG, compressed)", "Y/UV 4:2:0 (NV12)"}));
        // These sizes belong to YUYV, the format selected at first, and the rates below to its
        // first size, 176 x 144.
        EXPECT_EQ(Items(*size), (QStringList{"176 x 144", "320 x 240", "640 x 480"}));
        EXPECT_EQ(Items(*rate), (QStringList{"30 fps", "15 fps"}));
        EXPECT_EQ(inUse->text(), "Not streaming");

        // A stepwise range: width and height boxes on its grid; a stepwise rate range sampled.
        ASSERT_TRUE(Choose(*format, "Y/UV"));
        EXPECT_TRUE(size->isHidden());
        EXPECT_FALSE(width->isHidden());
        EXPECT_EQ(width->minimum(), 160);
        EXPECT_EQ(width->maximum(), 1280);
        EXPECT_EQ(width->singleStep(), 16);
        EXPECT_EQ(height->singleStep(), 8);
        // A typed width off the grid goes to the nearest one on it.
        width->setValue(1001);
        // setValue does not emit editingFinished, which is the signal that snaps the value. From
        // 160, 1001 is 52.6 steps of 16 away, so it goes to step 53: 160 + 848 = 1008.
        emit width->editingFinished();
        EXPECT_EQ(width->value(), 1008);
        // The range runs from 1/60 to 1/5 of a second, so the page offers common rates between its
        // two ends, both included.
        EXPECT_EQ(Items(*rate), (QStringList{"60 fps", "50 fps", "30 fps", "25 fps", "24 fps", "20 fps", "15 fps",
                                             "10 fps", "5 fps"}));

        ASSERT_TRUE(Choose(*format, "Motion-JPEG"));
        ASSERT_TRUE(Choose(*size, "640 x 480"));
        // The rates follow both format and size: this one has a single rate, where YUYV at 176 x
        // 144 had two.
        EXPECT_EQ(Items(*rate), (QStringList{"30 fps"}));
        Press(dialog, QDialogButtonBox::Ok);
    });
    // The rate is stored as a frame interval, so 30 fps becomes 1/30.
    EXPECT_EQ(Stored(), "MJPG:640x480:1/30");

    // The page opens at the kept choice; Cancel keeps nothing new, Apply keeps it at once.
    ShowPages([&](QDialog& dialog) {
        auto* format = widget_test::Named<QComboBox>(dialog, "Pixel format");
        auto* size = widget_test::Named<QComboBox>(dialog, "Frame size");
        auto* rate = widget_test::Named<QComboBox>(dialog, "Frame rate");
        ASSERT_TRUE(format && size && rate);
        EXPECT_EQ(format->currentText(), "Motion-JPEG (MJPG, compressed)");
        EXPECT_EQ(size->currentText(), "640 x 480");
        ASSERT_TRUE(Choose(*format, "YUYV"));
        ASSERT_TRUE(Choose(*size, "320 x 240"));
        ASSERT_TRUE(Choose(*rate, "15 fps"));
        // Format, size and rate have all been changed by now, so anything kept by mistake would
        // show in the stored text.
        Press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(Stored(), "MJPG:640x480:1/30");
    ShowPages([&](QDialog& dialog) {
        auto* size = widget_test::Named<QComboBox>(dialog, "Frame size");
        // The page opens at MJPG 640 x 480, so changing the size alone keeps the format and the
        // 1/30 interval.
        ASSERT_TRUE(size && Choose(*size, "176 x 144"));
        Press(dialog, QDialogButtonBox::Apply);
        // Checked while the dialog is open, because Apply stores at once. The Cancel that follows
        // does not take it back.
        EXPECT_EQ(Stored(), "MJPG:176x144:1/30");
        Press(dialog, QDialogButtonBox::Cancel);
    });
}

TEST_F(CaptureFormat, TheKeptChoiceIsOfferedFirstAndTakenOverTheProbedOne)
{
    store.Write(kIdentity, camera_settings::kFormatKey, "YUYV:320x240:1/15");
    ASSERT_EQ(Connect(), S_OK);
    // Connect set 176 x 144 through SetFormat, yet the stored choice is the one the camera ends up
    // with.
    EXPECT_EQ(camera->CurrentFormat().width, 320u);
    EXPECT_EQ(camera->CurrentFormat().height, 240u);
    EXPECT_EQ(camera->CurrentInterval().denominator, 15u);
    AM_MEDIA_TYPE* first = nullptr;
    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(filter->GetPin(0)->EnumMediaTypes(types.put()), S_OK);
    ASSERT_EQ(types->Next(1, &first, nullptr), S_OK);
    EXPECT_EQ(VideoInfoOf(*first)->bmiHeader.biWidth, 320);
    // 1/15 of a second in units of 100 ns, rounded down.
    EXPECT_EQ(VideoInfoOf(*first)->AvgTimePerFrame, 666666);
    // The enumerator hands the type over to the caller, who must free it together with its format
    // block.
    DeleteMediaType(first);

    // While it streams, the page shows the format in use.
    ShowPages([&](QDialog& dialog) {
        auto* inUse = widget_test::Named<QLabel>(dialog, "Format in use");
        ASSERT_TRUE(inUse);
        EXPECT_EQ(inUse->text(), "YUYV 320 x 240 at 15 fps");
        Press(dialog, QDialogButtonBox::Cancel);
    });
}

TEST_F(CaptureFormat, AChoiceTheDriverRefusesFallsBackToTodaysWithOneLine)
{
    test_env::DebugLines lines;
    store.Write(kIdentity, camera_settings::kFormatKey, "YUYV:640x480:0/0");
    // The refusal is injected once, so it hits the stored choice and the next format tried, 176 x
    // 144, goes through.
    camera->FailIoctl(VIDIOC_S_FMT, EINVAL, 1);
    ASSERT_EQ(Connect(), S_OK);
    EXPECT_EQ(camera->CurrentFormat().width, 176u);
    ASSERT_EQ(lines.Lines().size(), 1u) << lines.All();
    // With a stored interval of 0/0, the line names the format and size without a rate.
    EXPECT_EQ(lines.Lines()[0], "The camera's chosen format YUYV 640x480 was refused by the driver; another is used\n");
}

TEST_F(CaptureFormat, AChoiceTheDriverNoLongerListsFallsBackToTodaysWithOneLine)
{
    test_env::DebugLines lines;
    // 800 x 600 is not among the sizes the camera lists. No driver call is made to fail here, so
    // the choice is turned down by comparing it with that list, and the line says so in other
    // words than a refusal.
    store.Write(kIdentity, camera_settings::kFormatKey, "YUYV:800x600:1/30");
    ASSERT_EQ(Connect(), S_OK);
    EXPECT_EQ(camera->CurrentFormat().width, 176u);
    ASSERT_EQ(lines.Lines().size(), 1u) << lines.All();
    EXPECT_EQ(lines.Lines()[0],
              "The camera's chosen format YUYV:800x600:1/30 is not offered by the driver; another is used\n");
}

TEST_F(CaptureFormat, AnotherProgramHoldingTheCameraIsToldAsBusyNotAsARefusedChoice)
{
    test_env::DebugLines lines;
    store.Write(kIdentity, camera_settings::kFormatKey, "YUYV:640x480:1/30");
    // Enough failures to outlast each format tried during the connection. A busy camera is no
    // verdict on the choice, so the error is kept for the caller and no line is written.
    camera->FailIoctl(VIDIOC_S_FMT, EBUSY, 100);
    EXPECT_NE(Connect(), S_OK);
    EXPECT_EQ(filter->LastDeviceError(), EBUSY);
    EXPECT_EQ(lines.All(), "");
    // Ends the injected failure before the teardown.
    camera->FailIoctl(VIDIOC_S_FMT, 0, 0);
}

TEST_F(CaptureFormat, NoBandwidthAtTheStreamsStartIsKeptForTheMessage)
{
    ASSERT_EQ(Connect(), S_OK);
    camera->FailIoctl(VIDIOC_STREAMON, ENOSPC);
    // Connecting does not start the stream, so the injected error has not been met yet. Run meets
    // it and the filter keeps it.
    EXPECT_EQ(filter->LastDeviceError(), 0);
    EXPECT_FALSE(SUCCEEDED(filter->Run(0)));
    EXPECT_EQ(filter->LastDeviceError(), ENOSPC);
}

TEST_F(CaptureFormat, TheFramesTheDriverSkippedAreCountedFromItsSequenceNumbers)
{
    ASSERT_EQ(Connect(), S_OK);
    ComPtr<ISourceStatistics> statistics = QueryAs<ISourceStatistics>(static_cast<IBaseFilter*>(filter.get()));
    ASSERT_TRUE(statistics);
    REFERENCE_TIME now = 0;
    clock->GetTime(&now);
    // The sink runs first, so it is ready when the camera's first frame arrives. Both are given
    // the same start time.
    sink->Run(now);
    ASSERT_TRUE(SUCCEEDED(filter->Run(now)));
    // YUYV takes two bytes for each pixel.
    const std::vector<std::uint8_t> frame(176 * 144 * 2, 0x80);
    // Frames 0, 1, then 5 (three skipped), 6, then 8 (one skipped).
    camera->PushFrame(frame);
    camera->PushFrame(frame);
    // Waits until the pushed frames have been taken, so the skip falls after frame 1 and not
    // before it.
    camera->WaitUntilServed();
    camera->SkipSequence(3);
    camera->PushFrame(frame);
    camera->PushFrame(frame);
    camera->WaitUntilServed();
    camera->SkipSequence(1);
    camera->PushFrame(frame);
    // The totals are read once all five frames have arrived, or the counts could still be growing.
    ASSERT_TRUE(sink->WaitForSamples(5));
    SourceStatistics totals;
    ASSERT_EQ(statistics->GetStatistics(&totals), S_OK);
    EXPECT_EQ(totals.kind, SourceKind::Camera);
    EXPECT_EQ(totals.framesDelivered, 5u);
    // The gaps give 3 + 1 = 4. Put another way, numbers 0 to 8 are nine frames, of which five
    // arrived.
    EXPECT_EQ(totals.framesDroppedByDriver, 4u);
}

TEST(CaptureFormatRender, AKeptCompressedChoiceIsDecodedOnTheWayToTheRenderer)
{
    // The filter graph is created by its class identifier below, so the platform's classes must be
    // registered first.
    RegisterMediaPlatform();
    MemoryCameraSettings store;
    store.Write(kIdentity, camera_settings::kFormatKey, "MJPG:640x480:1/30");
    FakeV4l2System system;
    system.Add("/dev/video0", FakeV4l2System::MakeCamera("Fake Camera"));
    ComPtr<V4l2CaptureFilter> capture;
    ASSERT_EQ(V4l2CaptureFilter::Create({"/dev/video0", "Fake Camera", "usb-1", kIdentity}, &capture), S_OK);
    {
        ComPtr<IGraphBuilder> graph;
        ASSERT_EQ(
            CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.put_void()),
            S_OK);
        ASSERT_EQ(graph->AddFilter(capture.get(), L"Video Capture"), S_OK);
        // The renderer takes nothing but YUY2, so Render can reach it from an MJPEG source only by
        // way of a decoder.
        ComPtr<TestSinkFilter> renderer = MakeCom<TestSinkFilter>(std::vector<GUID>{MEDIASUBTYPE_YUY2});
        ASSERT_EQ(graph->AddFilter(renderer.get(), L"Renderer"), S_OK);
        ASSERT_EQ(graph->Render(capture->GetPin(0)), S_OK);
        v4l2_pix_format pix{};
        v4l2_fract interval{};
        ASSERT_TRUE(capture->FormatInUse(&pix, &interval));
        // The camera's end of the chain must still be compressed. A fall-back to YUYV would
        // connect as well, but would not honour the choice.
        EXPECT_EQ(pix.pixelformat, static_cast<std::uint32_t>(V4L2_PIX_FMT_MJPEG));
        EXPECT_EQ(pix.width, 640u);
        AM_MEDIA_TYPE taken{};
        ASSERT_EQ(renderer->InputPin()->ConnectionMediaType(&taken), S_OK);
        EXPECT_EQ(taken.subtype, MEDIASUBTYPE_YUY2);
        // ConnectionMediaType fills the caller's structure, and its format block is the caller's
        // to free.
        FreeMediaType(taken);
        graph->RemoveFilter(capture.get());
        graph->RemoveFilter(renderer.get());
    }
    // The capture filter still exists here, so leaving the graph must be enough to close the
    // device.
    EXPECT_EQ(system.OpenHandles(), 0);
}
} // namespace

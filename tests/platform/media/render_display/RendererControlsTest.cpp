// Tests of the renderers' controls, their creation, their lifetime and the default renderer.
#include <future>
#include <thread>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/render/RendererClasses.h"
#include "tests/platform/media/render_display/RendererHarness.h"
#include "tests/support/TestEnvironment.h"

namespace {
// Exercises the renderers through their COM interfaces, from bare control calls to frames arriving
// while a window dies. Tests of controls create a renderer with Make and check which calls are
// refused in which state; tests of streaming use RendererHarness or a TestPushSource connected by
// hand. SetUp registers the classes before a test creates one, and skips the test when there is no
// real display. Frames may be delivered from another thread, but they are drawn by the test
// thread's event loop, so a test has to pump events before it judges the count of frames shown.
class RendererControls : public testing::Test {
protected:
    void SetUp() override
    {
        if (!test_env::HasRealDisplay())
            GTEST_SKIP() << "the renderers' surfaces need a real X display (run under Xvfb)";
        RegisterRendererClasses();
    }

    template <class I>
    ComPtr<I> Make(REFCLSID clsid)
    {
        ComPtr<I> made;
        // The ASSERT macros need a function returning void, so a failure here is only recorded.
        // The caller gets an empty pointer and has to check it before use.
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::kIid, made.put_void()), S_OK);
        return made;
    }
};

TEST_F(RendererControls, MixingRendererNeedsWindowlessModeBeforeItsWindow)
{
    ComPtr<IVMRFilterConfig9> config = Make<IVMRFilterConfig9>(CLSID_VideoMixingRenderer9);
    ASSERT_TRUE(config);
    ComPtr<IVMRWindowlessControl9> control;
    ASSERT_EQ(config.As(control), S_OK);
    QWidget window;
    window.resize(320, 240);
    // The window is refused until windowless mode is set, so the order of mode first, window
    // second is part of the contract. The unknown mode 3 is refused as an argument, not as a wrong
    // state.
    EXPECT_EQ(control->SetVideoClippingWindow(&window), VFW_E_WRONG_STATE);
    EXPECT_EQ(config->SetRenderingMode(3), E_INVALIDARG);
    ASSERT_EQ(config->SetRenderingMode(VMR9Mode_Windowless), S_OK);
    DWORD mode = 0;
    ASSERT_EQ(config->GetRenderingMode(&mode), S_OK);
    EXPECT_EQ(mode, VMR9Mode_Windowless);
    EXPECT_EQ(control->SetVideoClippingWindow(nullptr), E_INVALIDARG);
    ASSERT_EQ(control->SetVideoClippingWindow(&window), S_OK);
    EXPECT_EQ(control->SetAspectRatioMode(7), E_INVALIDARG);
    ASSERT_EQ(control->SetAspectRatioMode(VMR9ARMode_LetterBox), S_OK);
    ASSERT_EQ(control->GetAspectRatioMode(&mode), S_OK);
    EXPECT_EQ(mode, VMR9ARMode_LetterBox);

    const RECT dest{10, 20, 210, 170};
    EXPECT_EQ(control->SetVideoPosition(nullptr, nullptr), E_POINTER);
    // Left 50 lies beyond right 10, and top beyond bottom.
    const RECT inverted{50, 50, 10, 10};
    EXPECT_EQ(control->SetVideoPosition(nullptr, &inverted), E_INVALIDARG);
    ASSERT_EQ(control->SetVideoPosition(nullptr, &dest), S_OK);
    RECT source{};
    RECT got{};
    ASSERT_EQ(control->GetVideoPosition(&source, &got), S_OK);
    EXPECT_EQ(got, dest);
    EXPECT_EQ(control->RepaintVideo(&window, nullptr), S_OK);
    EXPECT_EQ(control->DisplayModeChanged(), S_OK);

    // Starting from -1 shows that the 0 below was written by the call and not left over.
    LONG w = -1, h = -1, arW = -1, arH = -1;
    ASSERT_EQ(control->GetNativeVideoSize(&w, &h, &arW, &arH), S_OK);
    EXPECT_EQ(w, 0); // not connected yet
}

TEST_F(RendererControls, NativeSizeAndModeLockAfterConnection)
{
    ComPtr<IBaseFilter> filter = Make<IBaseFilter>(CLSID_VideoMixingRenderer);
    ASSERT_TRUE(filter);
    ComPtr<IVMRFilterConfig> config;
    ASSERT_EQ(filter.As(config), S_OK);
    ASSERT_EQ(config->SetRenderingMode(VMRMode_Windowless), S_OK);
    auto source = MakeCom<TestPushSource>(VideoTypeOf(VideoFormat{FOURCC_YUY2, 176, 144}));
    ASSERT_EQ(source->ConnectTo(filter.get()), S_OK);
    // Once the pin is connected the mode is locked: even setting the mode already in force is
    // refused.
    EXPECT_EQ(config->SetRenderingMode(VMRMode_Windowless), VFW_E_WRONG_STATE);
    ComPtr<IVMRWindowlessControl> control;
    ASSERT_EQ(filter.As(control), S_OK);
    LONG w = 0, h = 0;
    // The aspect ratio outputs are optional, and null is accepted for both.
    ASSERT_EQ(control->GetNativeVideoSize(&w, &h, nullptr, nullptr), S_OK);
    EXPECT_EQ(w, 176);
    EXPECT_EQ(h, 144);
    // The source rectangle is measured in video pixels: its right edge of 200 passes the native
    // width of 176, so the call is refused although the destination is valid.
    const RECT outside{0, 0, 200, 144};
    const RECT dest{0, 0, 100, 100};
    EXPECT_EQ(control->SetVideoPosition(&outside, &dest), E_INVALIDARG);
    source->OutputPin()->Disconnect();
}

TEST_F(RendererControls, EnhancedRendererGivesItsDisplayControlAsAService)
{
    ComPtr<IBaseFilter> filter = Make<IBaseFilter>(CLSID_EnhancedVideoRenderer);
    ASSERT_TRUE(filter);
    ComPtr<IMFVideoDisplayControl> direct;
    // The display control can't be reached by a plain interface query. GetService gives it, and
    // only for the render service: the same request under another service identifier is refused.
    EXPECT_EQ(filter.As(direct), E_NOINTERFACE);
    ComPtr<IMFGetService> service;
    ASSERT_EQ(filter.As(service), S_OK);
    ComPtr<IMFVideoDisplayControl> display;
    EXPECT_EQ(service->GetService(IID_IBaseFilter, IID_IMFVideoDisplayControl, display.put_void()),
              MF_E_UNSUPPORTED_SERVICE);
    ASSERT_EQ(service->GetService(MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, display.put_void()), S_OK);
    QWidget window;
    window.resize(320, 240);
    ASSERT_EQ(display->SetVideoWindow(&window), S_OK);
    HWND got = nullptr;
    ASSERT_EQ(display->GetVideoWindow(&got), S_OK);
    EXPECT_EQ(got, &window);
    EXPECT_EQ(display->SetAspectRatioMode(8), E_INVALIDARG);
    ASSERT_EQ(display->SetAspectRatioMode(MFVideoARMode_PreservePicture), S_OK);
    // Normalised coordinates run from 0 to 1; here left 0.5 lies beyond right 0.25.
    const MFVideoNormalizedRect bad{0.5f, 0.0f, 0.25f, 1.0f};
    const RECT dest{0, 0, 320, 240};
    EXPECT_EQ(display->SetVideoPosition(&bad, &dest), E_INVALIDARG);
    ASSERT_EQ(display->SetVideoPosition(nullptr, &dest), S_OK);
    MFVideoNormalizedRect source{};
    RECT gotDest{};
    ASSERT_EQ(display->GetVideoPosition(&source, &gotDest), S_OK);
    EXPECT_EQ(gotDest, dest);
    // No source rectangle was given, so the whole width is still in use.
    EXPECT_EQ(source.right, 1.0f);
    EXPECT_EQ(display->RepaintVideo(), S_OK);
}

// The window goes while frames keep coming from a streaming thread: nothing is drawn into it
// afterwards and nothing crashes.
TEST_F(RendererControls, AWindowDestroyedWhileStreamingGetsNoLateFrame)
{
    RendererHarness harness(RendererKind::Mixing9, VideoFormat{FOURCC_YUY2, 64, 48}, 200, 150);
    ASSERT_EQ(harness.Error(), "");
    ASSERT_EQ(harness.Run(), S_OK);
    ASSERT_TRUE(harness.StreamAndWait(1));
    ASSERT_NE(harness.Renderer().Surface().Widget(), nullptr);

    VideoSurface& surface = harness.Renderer().Surface();
    const std::vector<BYTE> frame = colour_bars::Make(VideoFormat{FOURCC_YUY2, 64, 48});
    std::atomic<bool> keepGoing{true};
    // This thread delivers without a pause, so the deletion below can fall at any point of a
    // delivery. Until the join the test uses EXPECT, not ASSERT: an early return would destroy a
    // joinable std::thread, which terminates the program.
    std::thread streaming([&] {
        while (keepGoing.load())
            surface.Deliver(frame.data(), frame.size());
    });
    delete surface.Widget(); // what the window's own destruction does to the child
    EXPECT_EQ(surface.Widget(), nullptr);
    // The count is taken once the widget is gone, so it is final: any later increase would be a
    // frame shown without a window.
    const int shown = surface.FramesShown();
    EXPECT_FALSE(surface.Deliver(frame.data(), frame.size()));
    keepGoing.store(false);
    streaming.join();
    // A notification still queued for the widget would be handled here, before the count is
    // compared.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(surface.FramesShown(), shown);
    harness.Stop();
}

// Stop wakes a sample that waits for a time far ahead, and the frame is never shown.
TEST_F(RendererControls, StopEndsTheWaitOfAFutureSample)
{
    RendererHarness harness(RendererKind::Mixing9, VideoFormat{FOURCC_I420, 64, 48}, 200, 150);
    ASSERT_EQ(harness.Error(), "");
    // Time stands at 0 for good, so a sample due later can be released by Stop but never by the
    // clock.
    struct StillClock final : ComObject<IReferenceClock> {
        HRESULT GetTime(REFERENCE_TIME* t) override
        {
            *t = 0;
            return S_OK;
        }
    };
    auto clock = MakeCom<StillClock>();
    ASSERT_EQ(harness.Filter()->SetSyncSource(clock.get()), S_OK);
    ASSERT_EQ(harness.Run(), S_OK);
    const std::vector<BYTE> frame = colour_bars::Make(VideoFormat{FOURCC_I420, 64, 48});
    const REFERENCE_TIME nextFrame = 600'000; // due in 60 ms, which the still clock never reaches
    // Send blocks while the sample waits for its time, so it runs on another thread and leaves
    // this one free to call Stop.
    auto sending = std::async(std::launch::async, [&] { return harness.Send(frame, nextFrame); });
    harness.Filter()->Stop();
    // get() waits for the sender to return. If Stop failed to wake the sample, the test would hang
    // here, since the clock never moves.
    EXPECT_NE(sending.get(), S_OK); // dropped, not shown
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(harness.Renderer().Surface().FramesShown(), 0);
    harness.Stop();
}

TEST_F(RendererControls, DefaultRendererOpensItsOwnWindowAndFollowsItsSize)
{
    ComPtr<IBaseFilter> filter = Make<IBaseFilter>(CLSID_VideoRenderer);
    ASSERT_TRUE(filter);
    auto source = MakeCom<TestPushSource>(VideoTypeOf(VideoFormat{FOURCC_YUY2, 160, 120}));
    ASSERT_EQ(source->ConnectTo(filter.get()), S_OK);
    // The cast is unchecked and relies on CLSID_VideoRenderer creating a VideoRenderer.
    auto& renderer = *static_cast<VideoRenderer*>(filter.get());
    QWidget* own = renderer.OwnWindow();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->isWindow());
    EXPECT_TRUE(own->isVisible());
    // Connecting is enough to open the window, at the size of the video and before any frame has
    // come.
    EXPECT_EQ(own->size(), QSize(160, 120));
    // The renderer changes state before the source at each step, so it is ready to receive by the
    // time the source can push.
    ASSERT_EQ(filter->Pause(), S_OK);
    ASSERT_EQ(source->Pause(), S_OK);
    ASSERT_EQ(filter->Run(0), S_OK);
    ASSERT_EQ(source->Run(0), S_OK);
    ASSERT_EQ(source->Push(colour_bars::Make(VideoFormat{FOURCC_YUY2, 160, 120})), S_OK);
    EXPECT_TRUE(test_env::PumpUntil([&] { return renderer.Surface().FramesShown() > 0; }, 5000));
    own->resize(300, 200);
    // The surface follows its window through events, so the layout is read only after the widget
    // has reached the new size.
    EXPECT_TRUE(test_env::PumpUntil([&] { return renderer.Surface().Widget()->size() == QSize(300, 200); }, 5000));
    const VideoSurface::Layout layout = renderer.Surface().CurrentLayout();
    // The full height of 200 allows a width of 200 x 4 / 3, rounded to 267. That leaves 33 pixels
    // of the 300: 16 on the left and 17 on the right, so the picture runs from 16 to 283.
    EXPECT_EQ(layout.picture, (RECT{16, 0, 283, 200})); // 4:3 kept inside 3:2
    filter->Stop();
    source->Stop();
    source->OutputPin()->Disconnect();
}
} // namespace

// An odd-width YUY2 frame comes with rows of whole pixel pairs and is drawn; rows of exactly
// 2 x width bytes make a frame short of its format, dropped like any short frame.
TEST_F(RendererControls, OddWidthYuy2FramesHoldWholePixelPairs)
{
    const VideoFormat format{FOURCC_YUY2, 63, 48};
    // YUY2 stores pixels in pairs of 4 bytes, so a row of 63 pixels takes the room of 64: 128
    // bytes a row, 6144 for the 48 rows.
    ASSERT_EQ(format.FrameBytes(), 64u * 2 * 48);
    RendererHarness harness(RendererKind::Mixing9, format, 200, 150);
    ASSERT_EQ(harness.Error(), "");
    ASSERT_EQ(harness.Run(), S_OK);
    VideoSurface& surface = harness.Renderer().Surface();
    const std::vector<BYTE> padded(format.FrameBytes(), 0x80);

    const int before = surface.FramesShown();
    EXPECT_TRUE(surface.Deliver(padded.data(), padded.size()));
    // Deliver returns before the frame is drawn, so events are pumped until the count moves, for
    // at most 200 passes.
    for (int i = 0; i < 200 && surface.FramesShown() == before; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GT(surface.FramesShown(), before);
    // 63 x 2 x 48 is 6048 bytes, 96 fewer than the format needs, so the frame is refused.
    EXPECT_FALSE(surface.Deliver(padded.data(), static_cast<std::size_t>(format.width) * 2 * format.height));
    harness.Stop();
}

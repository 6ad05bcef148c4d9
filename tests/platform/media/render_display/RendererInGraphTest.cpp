// The renderers inside a real graph: Render's choice, the graph clock, stop during a wait.
#include <chrono>
#include <future>
#include <thread>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/graph/GraphClasses.h"
#include "platform/media/render/RendererClasses.h"
#include "tests/platform/media/render_display/RendererHarness.h"
#include "tests/support/TestEnvironment.h"

namespace {
// Puts renderers into a filter graph with a push source and checks which renderer Render picks and
// when frames are let through. The fixture makes the graph and adds the source; each test then
// calls Render on the source's pin, runs the graph and pushes frames. Stamped frames go from a
// second thread, because a push can stay in the renderer until the frame's time comes. Reading the
// stream time right after a push returns tells when the frame was let through.
constexpr REFERENCE_TIME kFrameTime = 400000; // 40 ms

class RendererInGraph : public testing::Test {
protected:
    void SetUp() override
    {
        if (!test_env::HasRealDisplay())
            GTEST_SKIP() << "the renderers' surfaces need a real X display (run under Xvfb)";
        RegisterGraphClasses();
        RegisterRendererClasses();
        ASSERT_EQ(
            CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, m_graph.put_void()),
            S_OK);
        ASSERT_EQ(m_graph.As(m_control), S_OK);
        m_source = MakeCom<TestPushSource>(VideoTypeOf(m_format));
        ASSERT_EQ(m_graph->AddFilter(m_source.get(), L"Video Capture"), S_OK);
    }

    void TearDown() override
    {
        // TearDown also runs after a skip or a failed assertion in SetUp, when there may be no
        // control yet.
        if (m_control)
            m_control->Stop();
    }

    VideoFormat m_format{FOURCC_YUY2, 160, 120};
    ComPtr<IGraphBuilder> m_graph;
    ComPtr<IMediaControl> m_control;
    ComPtr<TestPushSource> m_source;
};

TEST_F(RendererInGraph, RenderUsesTheWindowlessRendererAlreadyInTheGraphAndKeepsTime)
{
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(
        CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.put_void()),
        S_OK);
    // The filter has to be in the graph before Render, which tries the filters already there
    // before it adds one.
    ASSERT_EQ(m_graph->AddFilter(filter.get(), L"VMR-9"), S_OK);
    ComPtr<IVMRFilterConfig9> config;
    ASSERT_EQ(filter.As(config), S_OK);
    ASSERT_EQ(config->SetRenderingMode(VMR9Mode_Windowless), S_OK);
    ComPtr<IVMRWindowlessControl9> control;
    ASSERT_EQ(filter.As(control), S_OK);
    QWidget window;
    window.resize(320, 240);
    window.show();
    ASSERT_EQ(control->SetVideoClippingWindow(&window), S_OK);

    ASSERT_EQ(m_graph->Render(m_source->OutputPin()), S_OK);
    auto& renderer = *static_cast<VideoRenderer*>(filter.get());
    // Shows that Render connected this very filter and not another one.
    ASSERT_TRUE(renderer.IsInputConnected());
    ASSERT_EQ(m_control->Run(), S_OK);

    const std::vector<BYTE> frame = colour_bars::Make(m_format);
    std::vector<REFERENCE_TIME> presentedAt;
    std::thread streaming([&] {
        for (int i = 0; i < 4; ++i) {
            const REFERENCE_TIME start = i * kFrameTime;
            // A failed push ends the thread early, which the size check after the join reports.
            if (m_source->Push(frame, start) != S_OK)
                return;
            REFERENCE_TIME now = 0;
            renderer.StreamTime(&now);
            presentedAt.push_back(now);
        }
    });
    streaming.join();
    ASSERT_EQ(presentedAt.size(), 4u);
    // Sample 3, for instance, may not come before 3 x 400000 = 1200000, which is 120 ms. Lateness
    // is not checked, as it depends on the machine's load.
    for (std::size_t i = 0; i < presentedAt.size(); ++i)
        EXPECT_GE(presentedAt[i], static_cast<REFERENCE_TIME>(i) * kFrameTime) << "sample " << i << " came early";
    EXPECT_TRUE(test_env::PumpUntil([&] { return renderer.Surface().FramesShown() > 0; }, 5000));
}

TEST_F(RendererInGraph, GraphStopReleasesASampleWaitingForItsTime)
{
    ASSERT_EQ(m_graph->Render(m_source->OutputPin()), S_OK); // the default renderer takes it
    ASSERT_EQ(m_control->Run(), S_OK);
    const std::vector<BYTE> frame = colour_bars::Make(m_format);
    // A stream of one frame per second: its next frame is due in a second.
    const REFERENCE_TIME inASecond = 10'000'000;
    const REFERENCE_TIME ends = 2 * inASecond;
    // With both stamps the frame lasts a second, so a start one second ahead is an ordinary wait
    // for this stream and not a jump in time.
    auto sending = std::async(std::launch::async, [&] { return m_source->Push(frame, inASecond, ends); });
    ASSERT_EQ(m_control->Stop(), S_OK);
    // A frame that sat out its second would return S_OK, so another status tells that the stop cut
    // the wait short.
    EXPECT_NE(sending.get(), S_OK);
}

TEST_F(RendererInGraph, AFrameStampedAnHourAheadIsShownAtOnceAndTheNextOnesKeepTheirPace)
{
    ASSERT_EQ(m_graph->Render(m_source->OutputPin()), S_OK);
    ASSERT_EQ(m_control->Run(), S_OK);
    ComPtr<IBaseFilter> renderer;
    // Render added this renderer itself, so the test has to look it up by name.
    ASSERT_EQ(m_graph->FindFilterByName(L"Video Renderer", renderer.put()), S_OK);
    auto& video = *static_cast<VideoRenderer*>(renderer.get());
    const std::vector<BYTE> frame = colour_bars::Make(m_format);
    const REFERENCE_TIME anHour = 36'000'000'000LL;
    // Two frames set the pace, the jump is at index 2, and two more follow it. The last loop
    // compares 3 with 2 and 4 with 3, and asks for at least half a period, 20 ms, because the
    // times are read only after the push returns.
    const std::vector<REFERENCE_TIME> starts{0, kFrameTime, anHour, anHour + kFrameTime, anHour + 2 * kFrameTime};
    std::vector<REFERENCE_TIME> presentedAt;
    auto streaming = std::async(std::launch::async, [&] {
        for (const REFERENCE_TIME start : starts) {
            if (m_source->Push(frame, start) != S_OK)
                return;
            REFERENCE_TIME now = 0;
            video.StreamTime(&now);
            presentedAt.push_back(now);
        }
    });
    // Five frames at 40 ms need about 200 ms, so three seconds leaves ample room and is still far
    // from an hour.
    const bool flowed = streaming.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    if (!flowed)
        m_control->Stop(); // frees the frame that waits for its hour
    // Must come after the stop above: with a frame still waiting, get() would block for the hour.
    streaming.get();
    ASSERT_TRUE(flowed) << "the picture froze at the frame stamped an hour ahead";
    ASSERT_EQ(presentedAt.size(), starts.size());
    // From the jump on, each frame follows the one before by its period again.
    for (std::size_t i = 3; i < presentedAt.size(); ++i)
        EXPECT_GE(presentedAt[i] - presentedAt[i - 1], kFrameTime / 2) << "frame " << i << " came early";
}

TEST_F(RendererInGraph, RenderFallsBackToTheDefaultRendererInItsOwnWindow)
{
    ASSERT_EQ(m_graph->Render(m_source->OutputPin()), S_OK);
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(m_graph->FindFilterByName(L"Video Renderer", filter.put()), S_OK);
    CLSID clsid{};
    ASSERT_EQ(filter->GetClassID(&clsid), S_OK);
    // The class identifier proves which renderer it is; the name alone would not.
    EXPECT_EQ(clsid, CLSID_VideoRenderer);
    auto& renderer = *static_cast<VideoRenderer*>(filter.get());
    // Nobody gave this renderer a window, so it has to bring its own, visible even before the
    // graph runs.
    ASSERT_NE(renderer.OwnWindow(), nullptr);
    EXPECT_TRUE(renderer.OwnWindow()->isVisible());
    ASSERT_EQ(m_control->Run(), S_OK);
    // Without a start time there is nothing to wait for, so the push can be made on the test's own
    // thread.
    ASSERT_EQ(m_source->Push(colour_bars::Make(m_format)), S_OK);
    EXPECT_TRUE(test_env::PumpUntil([&] { return renderer.Surface().FramesShown() > 0; }, 5000));
}
} // namespace

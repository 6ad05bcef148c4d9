// A camera's frames through the real capture filter and pin, and for MJPEG the decoder, into the
// Sample Grabber and a null sink, as the camera view's graph takes them: the fake V4L2 device the
// tests use serves each frame, the benchmark waits until the sink has it.
//
// Per frame: the time from a frame's arrival at the device to the sink (a capture thread woken
// for each frame, as a camera wakes it), the capture thread's CPU time, and the heap allocations
// of the whole process, of the capture thread alone (streaming_allocs_per_frame), and of this
// thread, which feeds the fake device (feed_allocs_per_frame: a copy of each frame and the
// device's queue entry, the fake's and not the capture path's). The capture path itself allocates
// nothing a frame; the MJPEG cases' two streaming allocations are libjpeg-turbo's per-image pool
// (one block in jpeg_read_header, one in jpeg_start_decompress), below the decoder.
#include <benchmark/benchmark.h>

#include <linux/videodev2.h>
#include <turbojpeg.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/MediaPlatform.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/V4l2CaptureFilter.h"
#include "platform/media/filters/SampleGrabberInterfaces.h"
#include "support/AddSampleGrabber.h"
#include "support/AllocationCounter.h"
#include "support/TouchCallback.h"
#include "tests/fakes/FakeV4l2System.h"
#include "tests/fakes/TestPattern.h"
#include "tests/fakes/TestSinkFilter.h"

namespace {
// Frames through the graph before the counts start: the pools are committed, the decoder set up.
constexpr int kWarmUpFrames = 16;

struct CameraFormat {
    const char* name;
    std::uint32_t pixelFormat;
    // What the grabber is handed: the camera's own layout, or the decoder's YUY2 for MJPEG.
    GUID grabbed;
};

// One frame as the camera sends it: a 4:2:2 JPEG of the test pattern, as webcams send them, or
// raw bytes of the layout's size.
std::vector<std::uint8_t> CameraFrame(std::uint32_t pixelFormat, int width, int height)
{
    if (pixelFormat == V4L2_PIX_FMT_MJPEG)
        return test_pattern::Jpeg(width, height, 0, TJSAMP_422);
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    std::vector<std::uint8_t> frame(pixelFormat == V4L2_PIX_FMT_YUYV ? pixels * 2 : pixels * 3 / 2);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    return frame;
}

// The camera view's graph over one device node, running: the capture filter, the Sample Grabber
// with the callback, and a null sink that takes only the grabbed subtype, so that a compressed
// stream goes through the decoder.
class CaptureGraph {
public:
    CaptureGraph(const std::string& path, const GUID& grabbedSubtype)
        : m_sink(MakeCom<TestSinkFilter>(std::vector<GUID>{grabbedSubtype}))
    {
        ComPtr<V4l2CaptureFilter> capture;
        ComPtr<IGraphBuilder> graph;
        ComPtr<IBaseFilter> grabberFilter;
        HRESULT hr = V4l2CaptureFilter::Create({path, "Bench Camera", ""}, &capture);
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  graph.put_void());
        if (SUCCEEDED(hr))
            hr = graph->AddFilter(capture.get(), L"Video Capture");
        if (SUCCEEDED(hr))
            hr = AddSampleGrabber(graph.get(), &callback, &grabberFilter, &m_grabber);
        if (SUCCEEDED(hr))
            hr = graph->AddFilter(m_sink.get(), L"Null Sink");
        if (SUCCEEDED(hr))
            hr = graph->Render(capture->GetPin(0));
        // The grabber is on the way to the sink: it was handed what the sink takes.
        AM_MEDIA_TYPE grabbed{};
        if (SUCCEEDED(hr))
            hr = m_grabber->GetConnectedMediaType(&grabbed);
        if (SUCCEEDED(hr)) {
            hr = grabbed.subtype == grabbedSubtype ? S_OK : E_FAIL;
            FreeMediaType(grabbed);
        }
        if (SUCCEEDED(hr))
            hr = graph.As(m_control);
        if (SUCCEEDED(hr))
            hr = m_control->Run();
        m_running = SUCCEEDED(hr);
    }
    ~CaptureGraph()
    {
        if (m_control)
            m_control->Stop();
        if (m_grabber)
            m_grabber->SetCallback(nullptr, 1);
    }
    CaptureGraph(const CaptureGraph&) = delete;
    CaptureGraph& operator=(const CaptureGraph&) = delete;

    bool Running() const { return m_running; }
    // Waits until one more frame has reached the sink; false when none came in time.
    bool WaitForNextFrame() { return m_sink->WaitForSamples(++m_frames); }
    int Frames() const { return m_frames; }

    TouchCallback callback;

private:
    ComPtr<TestSinkFilter> m_sink;
    ComPtr<ISampleGrabber> m_grabber;
    ComPtr<IMediaControl> m_control;
    bool m_running = false;
    int m_frames = 0;
};

// Frames through a running graph, arrive() bringing each: the warm-up, then the measured loop and
// its counters. feed_allocs_per_frame is what arrive() itself allocates on this thread.
template <class Arrive>
void Measure(benchmark::State& state, CaptureGraph& graph, Arrive arrive)
{
    bool flowing = graph.Running();
    if (!flowing) {
        state.SkipWithError("the capture graph could not be built or run");
        return;
    }
    for (int i = 0; i < kWarmUpFrames && flowing; ++i)
        flowing = arrive() && graph.WaitForNextFrame();
    const int firstFrame = graph.Frames();
    const double cpuBefore = graph.callback.StreamingThreadCpuSeconds();
    allocation_counter::Window allocations;
    for (auto _ : state) {
        if (!flowing || !(flowing = arrive() && graph.WaitForNextFrame()))
            break;
    }
    allocations.Stop();
    const double cpuSeconds = graph.callback.StreamingThreadCpuSeconds() - cpuBefore;
    if (!flowing) {
        state.SkipWithError("a frame did not reach the sink");
        return;
    }
    const double frames = graph.Frames() - firstFrame;
    allocations.Report(state, frames);
    state.counters["feed_allocs_per_frame"] = static_cast<double>(allocations.OwnThreadAllocations()) / frames;
    state.counters["capture_cpu_us_per_frame"] = cpuSeconds * 1e6 / frames;
    state.counters["grabbed_bytes"] = static_cast<double>(graph.callback.lastLength.load());
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
    benchmark::DoNotOptimize(graph.callback.checksum);
}

// The fake camera, serving one frame each time this thread hands it one.
void Capture(benchmark::State& state, CameraFormat format, int width, int height)
{
    RegisterMediaPlatform();
    FakeV4l2System system;
    auto camera = std::make_shared<FakeV4l2Device>("Bench Camera");
    camera->AddFormat({format.pixelFormat,
                       {{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}},
                       std::nullopt,
                       {{1, 30}}});
    system.Add("/dev/video0", camera);
    const std::vector<std::uint8_t> frame = CameraFrame(format.pixelFormat, width, height);
    CaptureGraph graph("/dev/video0", format.grabbed);
    Measure(state, graph, [&] {
        camera->PushFrame(frame);
        return true;
    });
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
}

// A real device node, in the format the graph first agrees on (YUY2 straight, any other through
// the decoder or the colour converter), at the device's own frame rate: the time per frame is
// its frame interval.
void RealDevice(benchmark::State& state, const std::string& path)
{
    RegisterMediaPlatform();
    CaptureGraph graph(path, MEDIASUBTYPE_YUY2);
    Measure(state, graph, [] { return true; });
}
} // namespace

int main(int argc, char** argv)
{
    const CameraFormat formats[] = {
        {"YUY2", V4L2_PIX_FMT_YUYV, MEDIASUBTYPE_YUY2},
        {"NV12", V4L2_PIX_FMT_NV12, MEDIASUBTYPE_NV12},
        {"I420", V4L2_PIX_FMT_YUV420, MEDIASUBTYPE_I420},
        {"MJPEG", V4L2_PIX_FMT_MJPEG, MEDIASUBTYPE_YUY2},
    };
    const std::pair<int, int> sizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};
    // --device=PATH adds a case over that real node.
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--device=", 0) == 0)
            benchmark::RegisterBenchmark(("Device/" + argument.substr(9)).c_str(), RealDevice, argument.substr(9))
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        else
            arguments.push_back(argv[i]);
    }
    for (const CameraFormat& format : formats)
        for (const auto& [width, height] : sizes) {
            const std::string name = std::string("Capture/") + format.name + "/" + std::to_string(width) + "x" +
                                     std::to_string(height);
            benchmark::RegisterBenchmark(name.c_str(), Capture, format, width, height)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

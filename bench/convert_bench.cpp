// Frame conversion to YUY2 against libyuv and against memcpy of as many bytes, the push pin
// filling a sample per frame from a file and from the UDP receiver, the UDP receiver taking a
// datagram, and the whole simulator graph.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <ctime>
#include <libyuv/convert_from.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "liveview/GrabberCB.h"
#include "liveview/WindowlessVmrStrategy.h"
#include "platform/framework/MessageBox.h"
#include "platform/media/MediaPlatform.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/filters/SampleGrabberInterfaces.h"
#include "platform/media/graph/MemAllocator.h"
#include "simulator/PushSource.h"
#include "simulator/RawFrameConverter.h"
#include "simulator/UdpRecvSocket.h"
#include "support/AddSampleGrabber.h"
#include "support/AllocationCounter.h"

namespace {
struct Size {
    int width;
    int height;
};
constexpr Size kSizes[] = {{176, 144}, {720, 576}, {1080, 1920}};
constexpr RawLayout kLayouts[] = {RawLayout::YV12, RawLayout::IYUV, RawLayout::Y800, RawLayout::YUY2};

const char* Name(RawLayout layout)
{
    switch (layout) {
    case RawLayout::YV12:
        return "YV12";
    case RawLayout::IYUV:
        return "IYUV";
    case RawLayout::Y800:
        return "Y800";
    case RawLayout::YUY2:
        break;
    }
    return "YUY2";
}

std::vector<std::uint8_t> Pattern(std::size_t bytes)
{
    std::vector<std::uint8_t> data(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
    return data;
}

void Convert(benchmark::State& state, RawFrameLayout layout)
{
    const std::vector<std::uint8_t> source = Pattern(layout.FrameSize());
    std::vector<std::uint8_t> destination(layout.Yuy2Size());
    allocation_counter::Window allocations;
    for (auto _ : state) {
        ConvertRawFrameToYUY2(destination.data(), source.data(), layout);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.size() + destination.size()));
}

// One memcpy of (bytes read + bytes written) / 2: the same memory traffic as the conversion.
void Memcpy(benchmark::State& state, RawFrameLayout layout)
{
    const std::size_t bytes = (layout.FrameSize() + layout.Yuy2Size()) / 2;
    const std::vector<std::uint8_t> source = Pattern(bytes);
    std::vector<std::uint8_t> destination(bytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(2 * bytes));
}

void LibyuvI420ToYUY2(benchmark::State& state, Size size)
{
    const RawFrameLayout layout{RawLayout::IYUV, size.width, size.height};
    const std::vector<std::uint8_t> source = Pattern(layout.FrameSize());
    std::vector<std::uint8_t> destination(layout.Yuy2Size());
    const int cw = layout.ChromaWidth();
    for (auto _ : state) {
        libyuv::I420ToYUY2(source.data(), size.width, source.data() + layout.UOffset(), cw,
                           source.data() + layout.VOffset(), cw, destination.data(), size.width * 2, size.width,
                           size.height);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.size() + destination.size()));
}

unsigned FreeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    socklen_t size = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    ::close(fd);
    return ntohs(local.sin_port);
}

// One FillBuffer a frame, in file mode (a four-frame YV12 file read in a loop) or UDP mode (the
// receiver's buffer copied), into a sample of a committed allocator.
void FillBuffer(benchmark::State& state, Size size, bool udp)
{
    const RawFrameLayout layout{RawLayout::YV12, size.width, size.height};
    QTemporaryDir dir;
    RawVideoSettings settings;
    settings.fourCC = QStringLiteral("YV12");
    settings.width = size.width;
    settings.height = size.height;
    settings.fps = 30;
    if (udp) {
        settings.port = static_cast<int>(FreeUdpPort());
    } else {
        settings.fileName = dir.filePath(QStringLiteral("frames.yuv"));
        QFile file(settings.fileName);
        file.open(QIODevice::WriteOnly);
        const std::vector<std::uint8_t> frames = Pattern(layout.FrameSize() * 4);
        file.write(reinterpret_cast<const char*>(frames.data()), static_cast<qint64>(frames.size()));
    }
    HRESULT hr = E_FAIL;
    auto source = MakeCom<CPushSource>(settings, &hr);
    if (FAILED(hr)) {
        state.SkipWithError("the push source could not be built");
        return;
    }
    auto allocator = MakeCom<CMemAllocator>();
    ALLOCATOR_PROPERTIES request{2, static_cast<LONG>(layout.Yuy2Size()), 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    allocator->SetProperties(&request, &actual);
    allocator->Commit();
    allocation_counter::Window allocations;
    for (auto _ : state) {
        ComPtr<IMediaSample> sample;
        allocator->GetBuffer(sample.put(), nullptr, nullptr, 0);
        benchmark::DoNotOptimize(source->Pin()->FillBuffer(sample.get()));
    }
    allocations.Report(state);
    allocator->Decommit();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// The UDP receiver on the UI thread, one datagram per frame (a QCIF YV12 frame fits in one): the
// datagram sent, the event loop run until the receiver's buffer holds it. Counts what the
// receive costs the UI thread, the sender's name already known.
void UdpReceive(benchmark::State& state)
{
    const RawFrameLayout layout{RawLayout::YV12, 176, 144};
    CUdpRecvSocket receiver([](const sockaddr_in&, std::string& host) {
        host = "sender";
        return true;
    });
    const unsigned port = FreeUdpPort();
    const int frameSize = static_cast<int>(layout.FrameSize());
    if (!receiver.Init(port, frameSize)) {
        state.SkipWithError("the receiver could not bind");
        return;
    }
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<std::uint8_t> datagram = Pattern(layout.FrameSize());
    std::vector<std::uint8_t> received(layout.FrameSize());
    std::uint32_t sequence = 0;
    const auto sendAndWait = [&] {
        ++sequence;
        std::memcpy(datagram.data(), &sequence, sizeof sequence);
        ::sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        QElapsedTimer waited;
        waited.start();
        std::uint32_t seen = 0;
        do {
            QCoreApplication::processEvents();
            receiver.CopyFrame(received.data());
            std::memcpy(&seen, received.data(), sizeof seen);
        } while (seen != sequence && waited.elapsed() < 2000);
        return seen == sequence;
    };
    // The first datagram makes the sender's entry and starts the name look-up.
    bool delivered = sendAndWait() && sendAndWait();
    allocation_counter::Window allocations;
    for (auto _ : state) {
        if (!delivered || !(delivered = sendAndWait()))
            break;
    }
    allocations.Report(state);
    ::close(sender);
    if (!delivered)
        state.SkipWithError("a datagram did not arrive");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Counts the frames the grabber callback hands on, as a file sink; allocates nothing. It is
// called on the push pin's streaming thread, whose allocations it so counts apart.
class FrameCounter final : public FrameFileSink {
public:
    void Write(const std::uint8_t*, std::uint32_t) override
    {
        allocation_counter::CountThisThreadAsStreaming();
        frames.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<long long> frames{0};
};

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The whole simulator graph as the camera view builds it (push source, Sample Grabber with the
// view's callback, the raster renderer in a window) at 1080x1920 YUY2 and 30 frames per second,
// run for two seconds of video: the CPU time of the process per second of video, and the heap
// allocations per frame handed on once the first half second has sized every buffer (the whole
// process's, the streaming thread's, and the UI thread's: this one).
void SimulatorGraph(benchmark::State& state)
{
    constexpr int kWidth = 1080;
    constexpr int kHeight = 1920;
    const RawFrameLayout layout{RawLayout::YUY2, kWidth, kHeight};
    RegisterMediaPlatform();
    QTemporaryDir dir;
    RawVideoSettings settings;
    settings.fourCC = QStringLiteral("YUY2");
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fps = 30;
    settings.fileName = dir.filePath(QStringLiteral("frames.yuy2"));
    {
        QFile file(settings.fileName);
        file.open(QIODevice::WriteOnly);
        const std::vector<std::uint8_t> frames = Pattern(layout.FrameSize() * 4);
        file.write(reinterpret_cast<const char*>(frames.data()), static_cast<qint64>(frames.size()));
    }
    QWidget window;
    window.resize(540, 960);
    window.show();
    CGrabberCB callback;
    callback.AllocateFrame(kWidth, kHeight);
    FrameCounter counter;
    callback.SetFileSink(&counter);
    for (auto _ : state) {
        HRESULT hr = E_FAIL;
        auto source = MakeCom<CPushSource>(settings, &hr);
        ComPtr<IGraphBuilder> graph;
        ComPtr<IBaseFilter> grabberFilter;
        ComPtr<ISampleGrabber> grabber;
        ComPtr<IMediaControl> control;
        VMR9 renderer;
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  graph.put_void());
        if (SUCCEEDED(hr))
            hr = graph.As(control);
        if (SUCCEEDED(hr))
            hr = graph->AddFilter(source.get(), L"Video Capture");
        if (SUCCEEDED(hr))
            hr = renderer.AttachToGraph(graph.get(), &window);
        if (SUCCEEDED(hr)) {
            RECT client{0, 0, window.width(), window.height()};
            renderer.SetVideoRect(&window, &client);
            hr = AddSampleGrabber(graph.get(), &callback, &grabberFilter, &grabber);
        }
        if (SUCCEEDED(hr))
            hr = graph->Render(source->Pin());
        if (FAILED(hr)) {
            state.SkipWithError("the simulator graph could not be built");
            break;
        }
        const double cpuBefore = ProcessCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        control->Run();
        // The renderer presents at the time stamps: two seconds of video take two seconds.
        QEventLoop loop;
        std::optional<allocation_counter::Window> allocations;
        long long firstFrame = 0;
        QTimer::singleShot(500, &loop, [&] {
            firstFrame = counter.frames.load();
            allocations.emplace();
        });
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        allocations->Stop();
        const long long frames = counter.frames.load() - firstFrame;
        control->Stop();
        const double videoSeconds = static_cast<double>(wall.elapsed()) / 1000.0;
        state.counters["cpu_s_per_video_s"] = (ProcessCpuSeconds() - cpuBefore) / videoSeconds;
        allocations->Report(state, static_cast<double>(frames));
        state.counters["ui_allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations->OwnThreadAllocations()) /
                                                                 static_cast<double>(frames)
                                                           : 0.0;
        graph->RemoveFilter(grabberFilter.get());
        graph->RemoveFilter(source.get());
    }
}

const bool kRegistered = [] {
    for (const Size size : kSizes) {
        const std::string dims = std::to_string(size.width) + "x" + std::to_string(size.height);
        for (const RawLayout layout : kLayouts) {
            const RawFrameLayout frame{layout, size.width, size.height};
            benchmark::RegisterBenchmark(("ConvertToYUY2/" + std::string(Name(layout)) + "/" + dims).c_str(), Convert,
                                         frame);
            benchmark::RegisterBenchmark(("memcpy/" + std::string(Name(layout)) + "/" + dims).c_str(), Memcpy, frame);
        }
        benchmark::RegisterBenchmark(("libyuv_I420ToYUY2/" + dims).c_str(), LibyuvI420ToYUY2, size);
        benchmark::RegisterBenchmark(("FillBuffer/file/YV12/" + dims).c_str(), FillBuffer, size, false);
        benchmark::RegisterBenchmark(("FillBuffer/udp/YV12/" + dims).c_str(), FillBuffer, size, true);
    }
    benchmark::RegisterBenchmark("UdpReceive/YV12/176x144", UdpReceive);
    benchmark::RegisterBenchmark("SimulatorGraph/YUY2/1080x1920/30fps", SimulatorGraph)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace

int main(int argc, char** argv)
{
    // The UDP receiver's notifier and the renderer's window need an application object; no
    // message box is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    message_box::ScopedHandler quiet([](const QString&, const QString&, unsigned) { return IDOK; });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

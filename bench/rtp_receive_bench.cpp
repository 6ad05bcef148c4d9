// The RTP receiver on a real port, feeding the push pin with no display: CPU seconds a second,
// frames complete and handed on a second, packets lost, and the heap allocations while it runs.
// Run by bench/rtp_receive_bench.sh beside GStreamer's receiver; alone:
//   rtp_receive_bench --port 5004 --width 1920 --height 1080 --fps 60 --seconds 10
#include <QApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <thread>

#include "platform/base/DebugOutput.h"
#include "platform/media/graph/MemAllocator.h"
#include "simulator/PushSource.h"
#include "simulator/RtpReceiver.h"
#include "support/AllocationCounter.h"

namespace {
// Receives RTP video for a fixed time and prints one line of rates and counts. main builds the
// push source and a small sample pool, and a worker thread waits for each frame and has the pin
// fill a sample with it, while the main thread sleeps through the window. The figures are
// differences between readings taken at its two ends, so start-up is left out. CPU time is user
// plus system time of the whole process, so the work of every thread counts.
double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Returns the totals by value, so an earlier reading stays unchanged and can be subtracted from a
// later one.
SourceStatistics Totals(CPushSource* source)
{
    SourceStatistics totals;
    source->GetStatistics(&totals);
    return totals;
}

struct Options {
    int port = 5004, width = 1920, height = 1080, fps = 30, seconds = 10;
    std::string fourCC = "YUY2";
};

// Reads name and value pairs. An unknown name is skipped along with its value, and a last name
// without a value is ignored: "--fps 60 --port" sets fps and leaves the port at 5004. Text that is
// not a number becomes 0.
Options ReadOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--port")
            o.port = std::atoi(value);
        else if (name == "--width")
            o.width = std::atoi(value);
        else if (name == "--height")
            o.height = std::atoi(value);
        else if (name == "--fps")
            o.fps = std::atoi(value);
        else if (name == "--seconds")
            o.seconds = std::atoi(value);
        else if (name == "--fourcc")
            o.fourCC = value;
    }
    return o;
}
} // namespace

int main(int argc, char** argv)
{
    const Options options = ReadOptions(argc, argv);
    const int port = options.port, width = options.width, height = options.height, fps = options.fps;
    const int seconds = options.seconds;
    const std::string fourCC = options.fourCC;
    // Must be set before the QApplication is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Debug lines go to stderr, which keeps stdout for the result line.
    debug_output::ScopedCapture lines([](const std::string& line) { std::fputs(line.c_str(), stderr); });

    RawVideoSettings settings;
    settings.source = FrameSource::Rtp;
    settings.port = port;
    settings.fileName = QStringLiteral("rtp:%1").arg(port);
    settings.fourCC = QString::fromStdString(fourCC);
    settings.width = width;
    settings.height = height;
    settings.fps = fps;
    // Starts as a failure, so the source counts as made only if its constructor says so.
    HRESULT hr = E_FAIL;
    ComPtr<CPushSource> source = MakeCom<CPushSource>(settings, &hr);
    if (FAILED(hr)) {
        std::fprintf(stderr, "the RTP source could not be made: 0x%08x\n", static_cast<unsigned>(hr));
        return 1;
    }
    ComPtr<CMemAllocator> allocator = MakeCom<CMemAllocator>();
    // Two buffers, each of one whole picture, with byte alignment and no prefix. The pool must be
    // committed before the worker can take samples from it.
    ALLOCATOR_PROPERTIES request{2, static_cast<LONG>(source->Pin()->VideoInfo().bmiHeader.biSizeImage), 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    if (FAILED(allocator->SetProperties(&request, &actual)) || FAILED(allocator->Commit()))
        return 1;

    // The pin's worker, standing in for the graph's: every frame as it completes into a sample.
    std::atomic<bool> stop{false};
    // The lambda captures by reference, so the thread has to be joined before stop, the allocator
    // and the source go away.
    std::thread worker([&] {
        RtpFrameAssembler& frames = source->Pin()->Rtp()->Frames();
        while (!stop.load()) {
            pollfd fd{frames.FrameReadyEvent(), POLLIN, 0};
            // The 100 ms limit lets the loop look at stop even when no frames come. A timeout or
            // an interrupted poll simply goes round again.
            if (::poll(&fd, 1, 100) != 1)
                continue;
            // Released at the end of each pass, which returns the buffer to the pool; holding on
            // to samples would soon use up both.
            ComPtr<IMediaSample> sample;
            if (SUCCEEDED(allocator->GetBuffer(sample.put(), nullptr, nullptr, 0)))
                source->Pin()->FillBuffer(sample.get());
        }
    });

    // The window opens at the first packet.
    for (int waited = 0; Totals(source.get()).packets == 0 && waited < 60000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above gives up after about 60 seconds, so this point is also reached when no packet
    // came.
    const SourceStatistics before = Totals(source.get());
    const double cpuBefore = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    // Opened after the first readings and stopped before the last ones, so taking them adds
    // nothing to the allocation count.
    allocation_counter::Window allocations;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    allocations.Stop();
    // The real elapsed time is used because a sleep may last longer than asked.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuBefore;
    const SourceStatistics after = Totals(source.get());
    stop.store(true);
    // The worker must be finished before Decommit, as it still takes buffers until it sees stop.
    worker.join();
    allocator->Decommit();

    // The divisor for the CPU cost per frame: 0.5 CPU seconds over 300 frames print as 1.667 ms.
    // With no completed frames the cost is printed as 0.
    const double completed = static_cast<double>(after.framesComplete - before.framesComplete);
    std::printf(
        "vidmo cpu_s_per_s=%.3f frames_complete_per_s=%.2f frames_delivered_per_s=%.2f "
        "cpu_ms_per_frame=%.3f packets=%llu packets_lost=%llu malformed=%llu concealed=%llu "
        "rcvbuf_granted=%d allocations=%llu\n",
        cpu / elapsed, completed / elapsed,
        static_cast<double>(after.framesDelivered - before.framesDelivered) / elapsed,
        completed > 0 ? 1000.0 * cpu / completed : 0.0, static_cast<unsigned long long>(after.packets - before.packets),
        static_cast<unsigned long long>(after.packetsLost - before.packetsLost),
        static_cast<unsigned long long>(after.packetsMalformed - before.packetsMalformed),
        static_cast<unsigned long long>(after.framesConcealed - before.framesConcealed),
        source->Pin()->Rtp()->GrantedReceiveBuffer(), static_cast<unsigned long long>(allocations.Allocations()));
    // Pushes the result out before the pause, since piped output would otherwise sit in the buffer
    // until exit.
    std::fflush(stdout);
    // The socket stays open a little, so that the kernel's count of its drops can be read.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return 0;
}

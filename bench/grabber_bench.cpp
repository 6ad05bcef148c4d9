// The grabber callback's YUY2 to planar 4:2:0 conversion against libyuv's and against memcpy of
// the same amount of memory, at three frame sizes.
#include <benchmark/benchmark.h>
#include <libyuv/convert.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "liveview/GrabberCB.h"
#include "support/AllocationCounter.h"

namespace {

// Runs three workloads over the same frame sizes so that their byte rates can be set side by side:
// the callback's BufferCB, called directly without a graph, libyuv's YUY2ToI420, and a plain
// memcpy. Each builds its input before the timed loop and reports bytes read plus bytes written,
// which keeps the rates on one scale. Only the callback's run also reports heap allocations.
struct Size {
    int width;
    int height;
};

constexpr Size kSizes[] = {{176, 144}, {720, 576}, {1080, 1920}};

std::vector<BYTE> Yuy2Frame(const Size& size)
{
    std::vector<BYTE> frame(static_cast<std::size_t>(2 * size.width * size.height));
    // The multiplier is odd, so the low byte passes through all 256 values before the pattern
    // repeats.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<BYTE>(i * 37 + 11);
    return frame;
}

void BufferCB(benchmark::State& state, Size size)
{
    std::vector<BYTE> yuy2 = Yuy2Frame(size);
    CGrabberCB grabber;
    // Sizing the grabber ahead of the allocation window keeps this set-up out of the count.
    grabber.AllocateFrame(size.width, size.height);
    allocation_counter::Window allocations;
    for (auto _ : state) {
        grabber.BufferCB(0.0, yuy2.data(), static_cast<LONG>(yuy2.size()));
        benchmark::DoNotOptimize(grabber.Frame());
        benchmark::ClobberMemory();
    }
    allocations.Report(state);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(yuy2.size() + static_cast<std::size_t>(grabber.FrameBytes())));
}

void LibyuvYuy2ToI420(benchmark::State& state, Size size)
{
    std::vector<BYTE> yuy2 = Yuy2Frame(size);
    const int c = size.width * size.height;
    // Y takes c bytes, then U and V take c / 4 each: for 176x144 that is 25344 + 6336 + 6336 =
    // 38016 bytes, with U starting at 25344 and V at 31680.
    std::vector<BYTE> planar(static_cast<std::size_t>(c * 3 / 2));
    const int chromaWidth = size.width / 2;
    for (auto _ : state) {
        libyuv::YUY2ToI420(yuy2.data(), 2 * size.width, planar.data(), size.width, planar.data() + c, chromaWidth,
                           planar.data() + c + c / 4, chromaWidth, size.width, size.height);
        benchmark::DoNotOptimize(planar.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(yuy2.size() + planar.size()));
}

// One copy of (bytes read + bytes written) / 2, so that it moves as much memory as the conversion.
void Memcpy(benchmark::State& state, Size size)
{
    const std::size_t c = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    // For 176x144, c is 25344: 50688 bytes read and 38016 written make 88704, so the copy moves
    // 44352 bytes and twice that is reported.
    const std::size_t bytes = (2 * c + c * 3 / 2) / 2;
    std::vector<BYTE> from(bytes, 1);
    std::vector<BYTE> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(2 * bytes));
}

// Initializing this constant runs the lambda, which puts the cases on the benchmark list before
// main reads it.
const bool kRegistered = [] {
    for (const Size& size : kSizes) {
        const auto name = [&size](const char* what) {
            char text[64];
            std::snprintf(text, sizeof text, "%s/%dx%d", what, size.width, size.height);
            return std::string(text);
        };
        benchmark::RegisterBenchmark(name("BufferCB").c_str(), BufferCB, size);
        benchmark::RegisterBenchmark(name("libyuv_YUY2ToI420").c_str(), LibyuvYuy2ToI420, size);
        benchmark::RegisterBenchmark(name("memcpy").c_str(), Memcpy, size);
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();

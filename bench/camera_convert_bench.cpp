// Converting camera frames for the renderers: each layout pair at two sizes, and MJPEG decoding,
// with the heap allocations made per frame.
#include <benchmark/benchmark.h>

#include <turbojpeg.h>

#include <vector>

#include "platform/media/filters/VideoFrameConverter.h"
#include "support/AllocationCounter.h"

namespace {
// Times VideoFrameConverter on synthetic frames, alone and as the second step after a JPEG decode.
// Both benchmarks prepare the converter and size their buffers first, then open the allocation
// window, so that only the per-frame work is counted. Frames are 16:9, so widths 640 and 1280 give
// heights 360 and 720.
struct Pair {
    FrameLayout from;
    FrameLayout to;
};
constexpr Pair kPairs[] = {
    {FrameLayout::YUY2, FrameLayout::I420},  {FrameLayout::UYVY, FrameLayout::YUY2},
    {FrameLayout::NV12, FrameLayout::YUY2},  {FrameLayout::I420, FrameLayout::YUY2},
    {FrameLayout::RGB24, FrameLayout::YUY2}, {FrameLayout::RGB32, FrameLayout::I420},
    {FrameLayout::RGB32, FrameLayout::YUY2}, {FrameLayout::RGB24, FrameLayout::I420},
};

void Convert(benchmark::State& state)
{
    const Pair pair = kPairs[state.range(0)];
    const int width = static_cast<int>(state.range(1));
    const int height = width * 9 / 16;
    VideoFrameConverter converter;
    if (!converter.Prepare(pair.from, pair.to, width, height, true)) {
        state.SkipWithError("cannot convert");
        return;
    }
    // The byte counts are read only after Prepare has succeeded, since it is what sets the layouts
    // and size.
    std::vector<std::uint8_t> source(converter.SourceBytes(), 0x80), target(converter.TargetBytes());
    allocation_counter::Window allocations;
    for (auto _ : state) {
        converter.Convert(source.data(), source.size(), target.data(), target.size());
        benchmark::DoNotOptimize(target.data());
    }
    allocations.Report(state);
    // Throughput counts source bytes only, so pairs with different source layouts differ in bytes
    // per frame.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
// The first list holds indices into kPairs and must stay within it; a new pair needs its index
// added here to be run.
BENCHMARK(Convert)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {640, 1280}});

void DecodeMjpeg(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = width * 9 / 16;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    // A repeating ramp of values 0 to 250 keeps the image from being flat, which would leave the
    // decoder little to do.
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint8_t>(i * 13 % 251);
    tjhandle compress = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    // With a null buffer and no flags TurboJPEG allocates the output itself, hence the tjFree
    // after the loop.
    tjCompress2(compress, rgb.data(), width, width * 3, height, TJPF_RGB, &jpeg, &jpegSize, TJSAMP_422, 85, 0);
    tjDestroy(compress);
    tjhandle decompress = tjInitDecompress();
    std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(width) * 4 * height);
    VideoFrameConverter converter;
    converter.Prepare(FrameLayout::RGB32, FrameLayout::YUY2, width, height, false);
    std::vector<std::uint8_t> yuy2(converter.TargetBytes());
    allocation_counter::Window allocations;
    for (auto _ : state) {
        // The decoder handle and both buffers are reused for each frame; the four-byte BGRX rows
        // are the RGB32 input of the conversion.
        tjDecompress2(decompress, jpeg, jpegSize, bgrx.data(), width, width * 4, height, TJPF_BGRX, 0);
        converter.Convert(bgrx.data(), bgrx.size(), yuy2.data(), yuy2.size());
        benchmark::DoNotOptimize(yuy2.data());
    }
    allocations.Report(state);
    tjDestroy(decompress);
    tjFree(jpeg);
}
BENCHMARK(DecodeMjpeg)->Arg(640)->Arg(1280);
} // namespace

BENCHMARK_MAIN();

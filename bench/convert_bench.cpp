// Frame conversion to YUY2 against libyuv and against memcpy of as many bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <libyuv/convert_from.h>
#include <string>
#include <vector>

#include "simulator/RawFrameConverter.h"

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
    std::vector<std::uint8_t> destination(layout.LumaSize() * 2);
    for (auto _ : state) {
        ConvertRawFrameToYUY2(destination.data(), source.data(), layout);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.size() + destination.size()));
}

// One memcpy of (bytes read + bytes written) / 2: the same memory traffic as the conversion.
void Memcpy(benchmark::State& state, RawFrameLayout layout)
{
    const std::size_t bytes = (layout.FrameSize() + layout.LumaSize() * 2) / 2;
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
    std::vector<std::uint8_t> destination(layout.LumaSize() * 2);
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

const bool kRegistered = [] {
    for (const Size size : kSizes) {
        const std::string dims = std::to_string(size.width) + "x" + std::to_string(size.height);
        for (const RawLayout layout : kLayouts) {
            const RawFrameLayout frame{layout, size.width, size.height};
            benchmark::RegisterBenchmark(("ConvertToYUY2/" + std::string(Name(layout)) + "/" + dims).c_str(), Convert, frame);
            benchmark::RegisterBenchmark(("memcpy/" + std::string(Name(layout)) + "/" + dims).c_str(), Memcpy, frame);
        }
        benchmark::RegisterBenchmark(("libyuv_I420ToYUY2/" + dims).c_str(), LibyuvI420ToYUY2, size);
    }
    return true;
}();
} // namespace

BENCHMARK_MAIN();

// The MJPEG decoder filter's work per frame against libjpeg-turbo's own decompress of the same
// frames: the filter from sample to sample (YUY2, as the session graph takes it, and I420), and
// libjpeg-turbo into planar 4:2:0, its nearest output and the layout of the filter's I420.
#include <benchmark/benchmark.h>

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/media/filters/MjpegDecoder.h"
#include "platform/media/graph/MediaSample.h"
#include "support/AllocationCounter.h"

namespace {
// Decodes one compressed 1920x1080 picture over and over, once through libjpeg-turbo directly and
// once through the decoder filter. Scene draws an RGB picture, Encode compresses it with the
// chosen chroma subsampling, and Turbojpeg and Decoder each decode those bytes into a buffer
// allocated before their timed loop. main pairs the two functions with subsamplings and output
// formats, then runs them.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kQuality = 85;

// A camera-like picture: smooth shading, edges and fine noise, so the entropy decoding has
// work like a real scene's.
std::vector<std::uint8_t> Scene(int width, int height)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    // The fixed seed gives the same picture on every call, so both decoders work on equal input.
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, shifted here to -8 to 7. In a generator of this kind
            // the high bits vary better than the low ones.
            const int grain = static_cast<int>(noise >> 28) - 8;
            const double shade = 0.5 + 0.5 * std::sin(x / 97.0) * std::cos(y / 61.0);
            // A checkerboard of 240x180 blocks: the block at the origin is brightened, the one
            // starting at x = 240 is not.
            const bool edge = ((x / 240) + (y / 180)) % 2 == 0;
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<std::uint8_t>(
                std::clamp(static_cast<int>(shade * 200) + grain + (edge ? 40 : 0), 0, 255));
            // The ramp reaches 254 at x = 1919, and grain can move it to between -8 and 261, so
            // the clamp is needed at both ends before the narrowing cast.
            p[1] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(x * 255 / width) + grain, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(y * 255 / height) + grain, 0, 255));
        }
    return rgb;
}

std::vector<std::uint8_t> Encode(int width, int height, int subsampling)
{
    const std::vector<std::uint8_t> rgb = Scene(width, height);
    tjhandle compress = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // With a null buffer and size zero the library allocates the output itself. That is why the
    // bytes are copied out and the buffer is then released with tjFree.
    tjCompress2(compress, rgb.data(), width, width * 3, height, TJPF_RGB, &jpeg, &size, subsampling, kQuality, 0);
    std::vector<std::uint8_t> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(compress);
    return bytes;
}

void Turbojpeg(benchmark::State& state, int subsampling)
{
    std::vector<std::uint8_t> jpeg = Encode(kWidth, kHeight, subsampling);
    // Plane 1 is the first chroma plane, and the second has the same size. For 4:2:0 it is
    // 960x540, for 4:2:2 it is 960x1080.
    const int chromaWidth = tjPlaneWidth(1, kWidth, subsampling);
    const int chromaHeight = tjPlaneHeight(1, kHeight, subsampling);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kWidth) * kHeight +
                                    2 * static_cast<std::size_t>(chromaWidth) * chromaHeight);
    // The three planes lie back to back in frame. For 4:2:0 the chroma planes start at bytes
    // 2073600 and 2592000, and the whole takes 3110400.
    unsigned char* planes[3] = {frame.data(), frame.data() + kWidth * kHeight,
                                frame.data() + kWidth * kHeight + chromaWidth * chromaHeight};
    // Each stride equals its plane's width, so rows have no padding; any padding would have to be
    // added to the size of frame too.
    int strides[3] = {kWidth, chromaWidth, chromaWidth};
    tjhandle decompress = tjInitDecompress();
    allocation_counter::Window allocations;
    for (auto _ : state) {
        // Zero means success. On an error the loop must be left after SkipWithError, since no
        // further iterations should run.
        if (tjDecompressToYUVPlanes(decompress, jpeg.data(), jpeg.size(), planes, kWidth, strides, kHeight, 0) != 0) {
            state.SkipWithError(tjGetErrorStr2(decompress));
            break;
        }
        benchmark::DoNotOptimize(frame.data());
    }
    allocations.Report(state);
    tjDestroy(decompress);
    state.counters["jpeg_bytes"] = static_cast<double>(jpeg.size());
}

// Calls the filter's Transform directly, with no graph or streaming thread around it. The types
// are checked and set first, and a refusal ends the benchmark before any timing.
void Decoder(benchmark::State& state, int subsampling, const GUID& subtype, DWORD compression, WORD bits)
{
    std::vector<std::uint8_t> jpeg = Encode(kWidth, kHeight, subsampling);
    auto decoder = MakeCom<CMjpegDecoder>();
    const MediaType in = MediaType::Video(MEDIASUBTYPE_MJPG, FOURCC_MJPG, 24, kWidth, kHeight, 333333);
    const MediaType out = MediaType::Video(subtype, compression, bits, kWidth, kHeight, 333333);
    if (decoder->CheckTransform(in, out) != S_OK || decoder->SetTypes(in, out) != S_OK) {
        state.SkipWithError("the decoder refuses the types");
        return;
    }
    // Sized from the bits per pixel: 16 for YUY2 gives 4147200 bytes, 12 for I420 gives 3110400.
    std::vector<BYTE> target(static_cast<std::size_t>(kWidth) * kHeight * bits / 8);
    // The samples are built on the vectors' own storage, so jpeg and target must outlive them and
    // must not be resized.
    CMediaSample inSample(nullptr, jpeg.data(), static_cast<LONG>(jpeg.size()));
    CMediaSample outSample(nullptr, target.data(), static_cast<LONG>(target.size()));
    inSample.SetActualDataLength(static_cast<LONG>(jpeg.size()));
    allocation_counter::Window allocations;
    for (auto _ : state) {
        if (decoder->Transform(&inSample, &outSample) != S_OK) {
            state.SkipWithError("a frame did not decode");
            break;
        }
        benchmark::DoNotOptimize(target.data());
    }
    allocations.Report(state);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("turbojpeg/1920x1080", Turbojpeg, TJSAMP_420)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MjpegDecoder/1920x1080", Decoder, TJSAMP_420, MEDIASUBTYPE_YUY2, FOURCC_YUY2,
                                 WORD{16})
        ->Unit(benchmark::kMillisecond);
    // I420 averages 12 bits a pixel: 8 of luma, plus two chroma bytes shared by four pixels.
    benchmark::RegisterBenchmark("MjpegDecoder/1920x1080/I420", Decoder, TJSAMP_420, MEDIASUBTYPE_I420, FOURCC_I420,
                                 WORD{12})
        ->Unit(benchmark::kMillisecond);
    // Webcams often send 4:2:2: libjpeg-turbo into its 4:2:2 planes, the filter into YUY2.
    benchmark::RegisterBenchmark("turbojpeg/1920x1080/422", Turbojpeg, TJSAMP_422)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MjpegDecoder/1920x1080/422", Decoder, TJSAMP_422, MEDIASUBTYPE_YUY2, FOURCC_YUY2,
                                 WORD{16})
        ->Unit(benchmark::kMillisecond);
    // Registration comes before this point because RunSpecifiedBenchmarks picks from the list
    // already registered.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The conversion kernels: SSE2 interleaving of 32 pixels a step, plain code for the row's tail.
#include "simulator/RawFrameConverter.h"

#include <cstring>
#include <emmintrin.h>

namespace {
inline __m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// 16 luma bytes and 8 chroma pairs (interleaved U V) to 32 bytes of Y0 U Y1 V.
inline void Pack16(std::uint8_t* out, __m128i luma, __m128i uvLow, __m128i uvHigh, int half)
{
    const __m128i uv = half == 0 ? uvLow : uvHigh;
    Store(out, _mm_unpacklo_epi8(luma, uv));
    Store(out + 16, _mm_unpackhi_epi8(luma, uv));
}

inline void PackTail420(std::uint8_t* d, const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int x,
                        int width)
{
    for (; x + 1 < width; x += 2) {
        std::uint8_t* out = d + 2 * x;
        out[0] = y[x];
        out[1] = u[x / 2];
        out[2] = y[x + 1];
        out[3] = v[x / 2];
    }
    if (x < width) { // the odd last pixel pairs with a padding copy of itself, under its block's chroma
        std::uint8_t* out = d + 2 * x;
        out[0] = y[x];
        out[1] = u[x / 2];
        out[2] = y[x];
        out[3] = v[x / 2];
    }
}

// 32 pixels of a row from x (even), with the chroma at x / 2.
inline void Pack32(std::uint8_t* d, const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int x)
{
    const __m128i uu = Load(u + x / 2);
    const __m128i vv = Load(v + x / 2);
    const __m128i uvLow = _mm_unpacklo_epi8(uu, vv);
    const __m128i uvHigh = _mm_unpackhi_epi8(uu, vv);
    Pack16(d + 2 * x, Load(y + x), uvLow, uvHigh, 0);
    Pack16(d + 2 * x + 32, Load(y + x + 16), uvLow, uvHigh, 1);
}

// One row of planar 4:2:0 with its chroma rows u and v. Rows go one at a time, each chroma row
// read twice (it stays in the nearest cache): the output is then written as one sequential
// stream, which beyond the cache's size runs at memcpy's pace where two interleaved row
// streams ran a fifth slower.
void PackRow420(std::uint8_t* d, const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int width)
{
    const int pairs = width & ~1; // pixels in whole pairs
    int x = 0;
    for (; x + 32 <= pairs; x += 32)
        Pack32(d, y, u, v, x);
    if (x < pairs && pairs >= 32) {
        // The rest of the pairs as one more block that overlaps the last one (same bytes again).
        Pack32(d, y, u, v, pairs - 32);
        x = pairs;
    }
    PackTail420(d, y, u, v, x, width);
}

// 32 luma bytes from y to Y0 128 Y1 128 at out.
inline void PackGrey32(std::uint8_t* out, const std::uint8_t* y)
{
    const __m128i grey = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i y0 = Load(y);
    const __m128i y1 = Load(y + 16);
    Store(out, _mm_unpacklo_epi8(y0, grey));
    Store(out + 16, _mm_unpackhi_epi8(y0, grey));
    Store(out + 32, _mm_unpacklo_epi8(y1, grey));
    Store(out + 48, _mm_unpackhi_epi8(y1, grey));
}

// One row of luma to Y0 128 Y1 128.
void PackRowGrey(std::uint8_t* d, const std::uint8_t* y, int width)
{
    int x = 0;
    for (; x + 32 <= width; x += 32)
        PackGrey32(d + 2 * x, y + x);
    if (x < width && width >= 32) {
        // The rest as one more block overlapping the last one.
        PackGrey32(d + 2 * (width - 32), y + width - 32);
        x = width;
    }
    for (; x < width; ++x) {
        d[2 * x] = y[x];
        d[2 * x + 1] = 128;
    }
    if (width % 2 == 1) { // the padding pixel of an odd row's last pair
        d[2 * width] = y[width - 1];
        d[2 * width + 1] = 128;
    }
}
} // namespace

void ConvertRawFrameToYUY2(std::uint8_t* destination, const std::uint8_t* source, const RawFrameLayout& layout)
{
    const int w = layout.width;
    const int h = layout.height;
    if (w <= 0 || h <= 0)
        return;
    const auto width = static_cast<std::size_t>(w);
    const std::size_t outStride = layout.Yuy2RowBytes();
    const PixelFormatInfo& in = layout.Info();
    const std::size_t inStride = in.Stride(width, 0);
    switch (layout.layout) {
    case RawLayout::YV12:
    case RawLayout::IYUV: {
        const std::size_t chromaStride = in.Stride(width, in.cbPlane);
        const std::uint8_t* u = source + in.PlaneOffset(width, static_cast<std::size_t>(h), in.cbPlane);
        const std::uint8_t* v = source + in.PlaneOffset(width, static_cast<std::size_t>(h), in.crPlane);
        for (int row = 0; row < h; ++row) {
            const auto r = static_cast<std::size_t>(row);
            PackRow420(destination + r * outStride, source + r * inStride, u + (r / 2) * chromaStride,
                       v + (r / 2) * chromaStride, w);
        }
        return;
    }
    case RawLayout::Y800:
        for (int row = 0; row < h; ++row) {
            const auto r = static_cast<std::size_t>(row);
            PackRowGrey(destination + r * outStride, source + r * inStride, w);
        }
        return;
    case RawLayout::YUY2:
        break;
    }
    std::memcpy(destination, source, layout.Yuy2Size());
}

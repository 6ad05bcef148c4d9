// Colour bars written as YUV by the standard BT.601 limited-range equations.
#include "tests/fakes/ColourBars.h"

#include <cmath>

namespace colour_bars {
namespace {
// Fills a video frame with eight vertical colour bars. At maps a column to its bar and ToYuv
// converts that bar's colour; Make writes the results either as packed YUY2 or, for other formats,
// as separate Y, U and V planes through the pointers and strides from FramePlanes::Locate.
struct Yuv {
    BYTE y;
    BYTE u;
    BYTE v;
};

Yuv ToYuv(const Rgb& c)
{
    const double r = c.r / 255.0;
    const double g = c.g / 255.0;
    const double b = c.b / 255.0;
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    const double u = (b - y) / 1.772;
    const double v = (r - y) / 1.402;
    // White gives Y 235, U 128, V 128, and blue gives 41, 240, 110.
    return Yuv{static_cast<BYTE>(std::lround(16 + 219 * y)), static_cast<BYTE>(std::lround(128 + 224 * u)),
               static_cast<BYTE>(std::lround(128 + 224 * v))};
}

Yuv At(const VideoFormat& format, LONG x)
{
    // Needs 0 <= x < width to keep the index within 0 to 7. At width 640, column 79 gives bar 0
    // and column 80 gives bar 1.
    const auto bar = static_cast<std::size_t>(x * 8 / format.width);
    return ToYuv(kBars[bar]);
}
} // namespace

std::vector<BYTE> Make(const VideoFormat& format)
{
    std::vector<BYTE> frame(format.FrameBytes());
    FramePlanes planes;
    FramePlanes::Locate(format, frame.data(), frame.size(), &planes);
    auto* y = const_cast<BYTE*>(planes.y);
    if (format.fourcc == FOURCC_YUY2) {
        for (LONG row = 0; row < format.height; ++row) {
            BYTE* line = y + static_cast<std::size_t>(row) * planes.yStride;
            for (LONG x = 0; x < format.width; x += 2) {
                const Yuv a = At(format, x);
                // Two pixels share one U and V, taken from the left one. With an odd width the
                // last pixel is paired with itself.
                const Yuv b = At(format, x + 1 < format.width ? x + 1 : x);
                line[x * 2 + 0] = a.y;
                line[x * 2 + 1] = a.u;
                line[x * 2 + 2] = b.y;
                line[x * 2 + 3] = a.v;
            }
        }
        return frame;
    }
    auto* u = const_cast<BYTE*>(planes.u);
    auto* v = const_cast<BYTE*>(planes.v);
    for (LONG row = 0; row < format.height; ++row) {
        for (LONG x = 0; x < format.width; ++x)
            y[static_cast<std::size_t>(row) * planes.yStride + x] = At(format, x).y;
    }
    // Chroma halves round up, so 5 rows need 3 chroma rows.
    for (LONG row = 0; row < (format.height + 1) / 2; ++row) {
        for (LONG x = 0; x < (format.width + 1) / 2; ++x) {
            const Yuv c = At(format, x * 2);
            u[static_cast<std::size_t>(row) * planes.uvStride + x] = c.u;
            v[static_cast<std::size_t>(row) * planes.uvStride + x] = c.v;
        }
    }
    return frame;
}
} // namespace colour_bars

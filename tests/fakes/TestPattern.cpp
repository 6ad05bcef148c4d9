// The bars, their JPEG and the comparison of decoded frames with them.
#include "tests/fakes/TestPattern.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace test_pattern {
namespace {
// Draws colour bars that move with the phase, and finds which phase a decoded frame shows. Jpeg
// and Compare both take their colours from At, so the encoded picture and the expected one come
// from one rule. ToYuv turns those colours into the values a decoder should give, and BestMatch
// runs Compare over the phases and keeps the closest.
constexpr Colour kBars[8] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                             {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {0, 0, 0}};
constexpr int kPhases = 64;

// Phases repeat after 64: at width 640 each moves the bars 10 pixels, so phase 65 looks like phase
// 1.
int Shift(int width, int phase) { return (phase % kPhases) * (width / kPhases); }
} // namespace

Colour At(int width, int x, int phase)
{
    // Adding the shift moves the bars left. At width 640 and phase 9, x = 0 reads position 90, and
    // 90 * 8 / 640 = 1 is the yellow bar.
    const int moved = (x + Shift(width, phase)) % width;
    return kBars[moved * 8 / width];
}

std::vector<std::uint8_t> Jpeg(int width, int height, int phase, int subsampling, int quality)
{
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    // The bars do not change with height, so one row is built and copied down the picture.
    for (int x = 0; x < width; ++x) {
        const Colour c = At(width, x, phase);
        row[x * 3] = static_cast<std::uint8_t>(c.r);
        row[x * 3 + 1] = static_cast<std::uint8_t>(c.g);
        row[x * 3 + 2] = static_cast<std::uint8_t>(c.b);
    }
    std::vector<std::uint8_t> rgb(row.size() * height);
    for (int y = 0; y < height; ++y)
        std::copy(row.begin(), row.end(), rgb.begin() + static_cast<std::ptrdiff_t>(y) * row.size());
    tjhandle handle = tjInitCompress();
    // Starting from null lets the library allocate the output, which is why tjFree releases it. A
    // failure leaves jpeg empty, and that is what the caller gets.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> jpeg;
    if (handle &&
        tjCompress2(handle, rgb.data(), width, width * 3, height, TJPF_RGB, &out, &size, subsampling, quality, 0) == 0)
        jpeg.assign(out, out + size);
    tjFree(out);
    if (handle)
        tjDestroy(handle);
    return jpeg;
}

void ToYuv(const Colour& c, int* y, int* cb, int* cr)
{
    *y = static_cast<int>(std::lround(16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255));
    *cb = static_cast<int>(std::lround(128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255));
    *cr = static_cast<int>(std::lround(128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255));
}

Match Compare(const std::uint8_t* i420, int width, int height, int phase)
{
    // Chroma planes have half the size each way, rounded up, so a width of 5 has 3 chroma columns.
    const int chromaWidth = (width + 1) / 2;
    const std::uint8_t* cbPlane = i420 + static_cast<std::size_t>(width) * height;
    const std::uint8_t* crPlane = cbPlane + static_cast<std::size_t>(chromaWidth) * ((height + 1) / 2);
    const int barWidth = width / 8;
    Match here{phase, 0, 0};
    {
        for (int y = 8; y < height - 8; y += std::max(1, height / 16)) {
            for (int x = 0; x < width; x += 4) {
                // Keep away from the edges between bars, where JPEG rings.
                const int margin = std::min(16, barWidth / 4);
                // The position within a bar after the shift. At width 640 bars are 80 wide and the
                // margin is 16, so 16 to 63 are compared.
                const int inBar = (x + Shift(width, phase)) % width % barWidth;
                if (inBar < margin || inBar >= barWidth - margin)
                    continue;
                int wantY = 0, wantCb = 0, wantCr = 0;
                ToYuv(At(width, x, phase), &wantY, &wantCb, &wantCr);
                const std::size_t chroma = static_cast<std::size_t>(y / 2) * chromaWidth + x / 2;
                here.worstLuma = std::max(here.worstLuma,
                                          std::abs(i420[static_cast<std::size_t>(y) * width + x] - wantY));
                here.worstChroma = std::max(
                    {here.worstChroma, std::abs(cbPlane[chroma] - wantCb), std::abs(crPlane[chroma] - wantCr)});
            }
        }
    }
    return here;
}

Match BestMatch(const std::uint8_t* i420, int width, int height)
{
    Match best;
    for (int phase = 0; phase < kPhases; ++phase) {
        const Match here = Compare(i420, width, height, phase);
        // Only a strictly smaller sum replaces the best, so the lowest phase wins a tie.
        if (here.worstLuma + here.worstChroma < best.worstLuma + best.worstChroma)
            best = here;
    }
    return best;
}
} // namespace test_pattern

// Tests of the software conversion and the colour matrix.
#include "platform/media/render/SoftwareScaler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include "platform/media/render/ColorMatrix.h"
#include "tests/fakes/ColourBars.h"

namespace {
// Checks the software path from YUV frames to scaled four-byte pixels, and the colour matrix
// beside it. The bar tests convert a synthetic picture and sample the middle of each bar, allowing
// kTolerance per channel for conversion rounding. The crop test is stricter: it feeds noise
// through Convert and through libyuv's own convert-then-scale steps, and wants identical bytes.
// The matrix test applies offsets and coefficients by hand to known YUV triples.
constexpr int kTolerance = 12;

using Bytes = std::vector<BYTE>;

// Members follow the byte order in memory, blue first, so At can fill them straight from the
// pixel.
struct Pixel {
    int b, g, r;
};

// Assumes rows packed without padding, at width * 4 bytes each; the fourth byte of a pixel is
// ignored.
Pixel At(const std::vector<BYTE>& bgrx, int width, int x, int y)
{
    const BYTE* p = bgrx.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return Pixel{p[0], p[1], p[2]};
}

void ExpectBars(const std::vector<BYTE>& bgrx, int width, int height)
{
    for (std::size_t bar = 0; bar < colour_bars::kBars.size(); ++bar) {
        // The centre of one of eight equal bars, away from edges blurred by scaling or shared
        // chroma: at width 160, bar 0 is read at x = 10 and bar 7 at x = 150.
        const int x = static_cast<int>((2 * bar + 1) * width / 16);
        const Pixel p = At(bgrx, width, x, height / 2);
        const colour_bars::Rgb& want = colour_bars::kBars[bar];
        EXPECT_NEAR(p.r, want.r, kTolerance) << "bar " << bar;
        EXPECT_NEAR(p.g, want.g, kTolerance) << "bar " << bar;
        EXPECT_NEAR(p.b, want.b, kTolerance) << "bar " << bar;
    }
}

class ScalerLayouts : public testing::TestWithParam<DWORD> {};

TEST_P(ScalerLayouts, ConvertsBarsAtTheFrameSizeAndScaled)
{
    const VideoFormat format{GetParam(), 160, 120};
    const std::vector<BYTE> frame = colour_bars::Make(format);
    SoftwareScaler scaler;
    std::vector<BYTE> same(160 * 120 * 4);
    ASSERT_TRUE(scaler.Convert(format, frame.data(), frame.size(), RECT{}, same.data(), 160 * 4, 160, 120));
    ExpectBars(same, 160, 120);
    std::vector<BYTE> larger(400 * 300 * 4);
    // The same scaler goes on to a larger target, so anything it kept from the first size must not
    // spoil the second.
    ASSERT_TRUE(scaler.Convert(format, frame.data(), frame.size(), RECT{}, larger.data(), 400 * 4, 400, 300));
    ExpectBars(larger, 400, 300);
}

TEST_P(ScalerLayouts, RefusesAFrameShorterThanItsFormat)
{
    const VideoFormat format{GetParam(), 160, 120};
    const std::vector<BYTE> frame = colour_bars::Make(format);
    SoftwareScaler scaler;
    std::vector<BYTE> out(160 * 120 * 4);
    // One byte short is enough for a refusal; the next call has a whole frame but a target of zero
    // width.
    EXPECT_FALSE(scaler.Convert(format, frame.data(), frame.size() - 1, RECT{}, out.data(), 160 * 4, 160, 120));
    EXPECT_FALSE(scaler.Convert(format, frame.data(), frame.size(), RECT{}, out.data(), 160 * 4, 0, 120));
}

// I420 and YV12 hold the same planes with U and V swapped, so mixing them up would show as wrong
// bar colours.
INSTANTIATE_TEST_SUITE_P(Layouts, ScalerLayouts, testing::Values(FOURCC_YUY2, FOURCC_I420, FOURCC_YV12));

TEST(SoftwareScaler, ASourceRectangleCropsTheFrame)
{
    const VideoFormat format{FOURCC_I420, 160, 120};
    const std::vector<BYTE> frame = colour_bars::Make(format);
    SoftwareScaler scaler;
    std::vector<BYTE> out(40 * 20 * 4);
    // Bars 2 and 3 (cyan and green), 20 pixels each.
    ASSERT_TRUE(scaler.Convert(format, frame.data(), frame.size(), RECT{40, 50, 80, 70}, out.data(), 40 * 4, 40, 20));
    // The crop starts at x = 40, so output columns 10 and 30 are frame columns 50 and 70, the
    // centres of the two bars.
    const Pixel cyan = At(out, 40, 10, 10);
    const Pixel green = At(out, 40, 30, 10);
    EXPECT_NEAR(cyan.r, 0, kTolerance);
    EXPECT_NEAR(cyan.b, 255, kTolerance);
    EXPECT_NEAR(green.r, 0, kTolerance);
    EXPECT_NEAR(green.b, 0, kTolerance);
    EXPECT_NEAR(green.g, 255, kTolerance);
}

// An all-zero source asks for the whole frame; width and height are the target size.
struct CropCase {
    RECT source;
    int width, height;
};

// What the renderers' scaler shows of a frame: the converted source rectangle, scaled as the
// library scales it, for each layout, with one scaler going from size to size.
TEST(SoftwareScaler, ScalesASourceRectangleAsTheLibraryDoes)
{
    const CropCase crops[] = {
        {RECT{0, 0, 0, 0}, 900, 720}, {RECT{64, 32, 320, 232}, 31, 17}, {RECT{10, 6, 331, 199}, 640, 480},
        {RECT{2, 2, 3, 240}, 5, 100}, {RECT{100, 50, 700, 52}, 300, 9}, {RECT{0, 0, 0, 0}, 213, 96},
    };
    for (DWORD fourcc : {FOURCC_YUY2, FOURCC_I420}) {
        const VideoFormat format{fourcc, 720, 576};
        Bytes frame(format.FrameBytes());
        // Seeding with the layout code gives each layout its own repeatable noise, and noise
        // exposes a shifted row or column that flat bars would hide.
        std::uint32_t noise = fourcc;
        for (BYTE& byte : frame) {
            noise = noise * 1664525u + 1013904223u;
            byte = static_cast<BYTE>(noise >> 24);
        }
        FramePlanes planes;
        ASSERT_TRUE(FramePlanes::Locate(format, frame.data(), frame.size(), &planes));
        SoftwareScaler scaler;
        for (const CropCase& crop : crops) {
            // Only the reference needs the empty rectangle spelled out as the full frame; Convert
            // below still receives it empty.
            const RECT r = crop.source.right > 0 ? crop.source : RECT{0, 0, format.width, format.height};
            SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
                         std::to_string(r.bottom) + " -> " + std::to_string(crop.width) + "x" +
                         std::to_string(crop.height));
            const int w = r.right - r.left;
            const int h = r.bottom - r.top;
            Bytes argb(static_cast<std::size_t>(w) * h * 4);
            if (fourcc == FOURCC_YUY2) {
                // YUY2 packs two pixels into four bytes that share chroma, so left must be even to
                // start on a whole group: left = 10 begins at byte 20 of its row.
                ASSERT_EQ(libyuv::YUY2ToARGB(planes.y + r.top * planes.yStride + r.left * 2, planes.yStride,
                                             argb.data(), w * 4, w, h),
                          0);
            } else {
                // Chroma is halved both ways, so the crop's left and top must be even: for left 10
                // and top 6 it starts 3 chroma rows down and 5 samples in. Right and bottom may be
                // odd, as in the 321x193 crop.
                const int chroma = r.top / 2 * planes.uvStride + r.left / 2;
                ASSERT_EQ(libyuv::I420ToARGB(planes.y + r.top * planes.yStride + r.left, planes.yStride,
                                             planes.u + chroma, planes.uvStride, planes.v + chroma, planes.uvStride,
                                             argb.data(), w * 4, w, h),
                          0);
            }
            Bytes expected(static_cast<std::size_t>(crop.width) * crop.height * 4);
            // Scaling runs on the cropped pixels alone, so the filter cannot blend in neighbours
            // from outside the rectangle; Convert has to match that at the crop's edges too.
            ASSERT_EQ(libyuv::ARGBScale(argb.data(), w * 4, w, h, expected.data(), crop.width * 4, crop.width,
                                        crop.height, libyuv::kFilterBilinear),
                      0);
            Bytes actual(expected.size());
            ASSERT_TRUE(scaler.Convert(format, frame.data(), frame.size(), crop.source, actual.data(), crop.width * 4,
                                       crop.width, crop.height));
            // The distance to the first mismatch equals the full size only when all bytes agree;
            // otherwise the failure prints the offset of the first bad one.
            EXPECT_EQ(std::mismatch(actual.begin(), actual.end(), expected.begin()).first - actual.begin(),
                      static_cast<std::ptrdiff_t>(actual.size()))
                << "the first byte that differs";
        }
    }
}
TEST(ColorMatrix, Bt601LimitedMapsTheRangeEndsAndPrimaries)
{
    const ColorMatrix m = ColorMatrix::Bt601Limited();
    auto rgb = [&](int y, int u, int v) {
        // Samples are scaled to 0..1 before the offsets are taken off, so the matrix must hold its
        // offsets in that same scale; coefficients are read row by row, one row per output
        // channel.
        const float in[3] = {y / 255.0f - m.offset[0], u / 255.0f - m.offset[1], v / 255.0f - m.offset[2]};
        std::array<float, 3> out{};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                out[static_cast<std::size_t>(row)] += m.matrix[static_cast<std::size_t>(row * 3 + col)] * in[col];
        return out;
    };
    const auto white = rgb(235, 128, 128);
    const auto black = rgb(16, 128, 128);
    const auto red = rgb(81, 90, 240); // BT.601 limited-range red
    // Y of 235 and 16 are the ends of the limited range, and U = V = 128 carries no colour, so the
    // three channels must agree.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(white[static_cast<std::size_t>(i)], 1.0f, 0.005f);
        EXPECT_NEAR(black[static_cast<std::size_t>(i)], 0.0f, 0.005f);
    }
    EXPECT_NEAR(red[0], 1.0f, 0.01f);
    EXPECT_NEAR(red[1], 0.0f, 0.01f);
    EXPECT_NEAR(red[2], 0.0f, 0.01f);
}
} // namespace

// Tests that the kept-rows bilinear scaler gives the YUV library's ARGBScale bytes.
#include "platform/media/render/BilinearScaler.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libyuv/scale_argb.h>

namespace {
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kUntouched = 0xEE;

void FillNoise(Bytes& bytes, std::uint32_t seed)
{
    for (std::uint8_t& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
}

// Equal, or how many bytes differ, by how much at most, and where the first one is.
testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected, int stride)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " bytes, not " << expected.size();
    std::size_t differing = 0;
    std::size_t first = 0;
    int largest = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const int difference = std::abs(actual[i] - expected[i]);
        if (difference == 0)
            continue;
        if (differing++ == 0)
            first = i;
        largest = std::max(largest, difference);
    }
    if (differing == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << differing << " bytes differ, by up to " << largest << "; the first in row "
                                       << first / static_cast<std::size_t>(stride) << " at byte "
                                       << first % static_cast<std::size_t>(stride);
}

struct ScaleCase {
    int srcWidth, srcHeight, dstWidth, dstHeight;
};

std::string Describe(const ScaleCase& c)
{
    return std::to_string(c.srcWidth) + "x" + std::to_string(c.srcHeight) + " -> " + std::to_string(c.dstWidth) + "x" +
           std::to_string(c.dstHeight);
}

// Up and down, each axis alone and both, the library's special steps (halves, quarters, odd
// factors, an unscaled side), odd and one-pixel sizes and extreme ratios. Sizes grow and
// shrink from one case to the next, so one scaler's rows are outgrown and reused.
const ScaleCase kCases[] = {
    {720, 576, 900, 720},
    {1920, 1080, 7, 5},
    {3, 2, 1280, 720},
    {320, 240, 640, 480},
    {640, 480, 320, 240},
    {640, 480, 160, 120},
    {640, 480, 320, 160},
    {640, 480, 213, 160},
    {600, 480, 200, 160},
    {640, 480, 640, 360},
    {640, 480, 640, 700},
    {640, 480, 800, 480},
    {640, 480, 500, 480},
    {33, 37, 101, 15},
    {101, 15, 33, 37},
    {1, 1, 17, 9},
    {1, 40, 9, 80},
    {40, 1, 80, 9},
    {40, 1, 13, 1},
    {64, 48, 1, 1},
    {64, 48, 1, 30},
    {64, 48, 30, 1},
    {5, 7, 4, 6},
    {17, 3, 1000, 999},
    {2, 2, 3, 3},
    {1919, 1079, 1920, 1080},
    {1920, 1080, 1919, 1079},
    {9, 9, 3, 6},
    {1920, 1080, 1280, 720},
    {7, 1280, 3, 1919},
};

// The source is a window inside a larger picture (its stride is wider than its rows, and it
// starts off the picture's corner); the target rows are wider than the picture, so a write
// past its right edge shows.
TEST(BilinearScaler, GivesTheLibrarysBilinearBytesForEverySize)
{
    BilinearScaler scaler;
    for (const ScaleCase& c : kCases) {
        SCOPED_TRACE(Describe(c));
        const int srcStride = (c.srcWidth + 5) * 4;
        const int dstStride = (c.dstWidth + 3) * 4;
        Bytes picture(static_cast<std::size_t>(srcStride) * (c.srcHeight + 3));
        const std::uint8_t* source = picture.data() + 2 * srcStride + 3 * 4;
        // Two frames a size: the second runs through the rows the first sized.
        for (std::uint32_t seed : {7u, 1234567u}) {
            FillNoise(picture, seed + static_cast<std::uint32_t>(c.dstWidth));
            Bytes expected(static_cast<std::size_t>(dstStride) * c.dstHeight, kUntouched);
            ASSERT_EQ(libyuv::ARGBScale(source, srcStride, c.srcWidth, c.srcHeight, expected.data(), dstStride,
                                        c.dstWidth, c.dstHeight, libyuv::kFilterBilinear),
                      0);
            Bytes actual(expected.size(), kUntouched);
            ASSERT_TRUE(scaler.Scale(source, srcStride, c.srcWidth, c.srcHeight, actual.data(), dstStride, c.dstWidth,
                                     c.dstHeight));
            ASSERT_TRUE(SameBytes(actual, expected, dstStride));
        }
    }
}

TEST(BilinearScaler, RefusesEmptyAndOversizedPictures)
{
    BilinearScaler scaler;
    Bytes pixels(64 * 4);
    EXPECT_FALSE(scaler.Scale(pixels.data(), 32, 0, 8, pixels.data(), 32, 8, 8));
    EXPECT_FALSE(scaler.Scale(pixels.data(), 32, 8, 8, pixels.data(), 32, 8, 0));
    EXPECT_FALSE(scaler.Scale(pixels.data(), 32, 32769, 1, pixels.data(), 32, 8, 1));
    EXPECT_FALSE(scaler.Scale(nullptr, 32, 8, 8, pixels.data(), 32, 4, 4));
}

} // namespace

// Colour conversion on small fixed frames: every source layout into every renderer layout.
#include <gtest/gtest.h>
#include <libyuv.h>

#include <string>
#include <vector>

#include "platform/media/filters/VideoFrameConverter.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// A 4x2 frame with distinct luma, and chroma that differs between its two rows: a chroma bug
// (planes swapped, rows not averaged) shows in every target.
const Bytes kYuy2{10, 100, 20, 200, 30, 110, 40, 210, /**/ 50, 102, 60, 202, 70, 112, 80, 212};
// The same samples as kYuy2 with the two bytes of each pair exchanged, so converting one into the
// other loses nothing.
const Bytes kUyvy{100, 10, 200, 20, 110, 30, 210, 40, /**/ 102, 50, 202, 60, 112, 70, 212, 80};
// 4:2:0 of the frame: the two rows' chroma averaged.
const Bytes kI420{10, 20, 30, 40, 50, 60, 70, 80, /*U*/ 101, 111, /*V*/ 201, 211};
// The same planes as kI420 with V ahead of U. The U and V values lie about 100 apart, so a swap
// cannot pass for rounding.
const Bytes kYv12{10, 20, 30, 40, 50, 60, 70, 80, /*V*/ 201, 211, /*U*/ 101, 111};
// One chroma plane with U and V alternating.
const Bytes kNv12{10, 20, 30, 40, 50, 60, 70, 80, /*UV*/ 101, 201, 111, 211};
// YUY2 made from 4:2:0 repeats the averaged chroma on both rows.
const Bytes kYuy2From420{10, 101, 20, 201, 30, 111, 40, 211, /**/ 50, 101, 60, 201, 70, 111, 80, 211};

// source and expected point at the constants above, so a table row copies no frame data.
struct Case {
    const char* name;
    FrameLayout from;
    const Bytes* source;
    FrameLayout to;
    const Bytes* expected;
};

class Conversion : public testing::TestWithParam<Case> {};

TEST_P(Conversion, GivesTheExpectedBytes)
{
    const Case& c = GetParam();
    VideoFrameConverter converter;
    // Prepare fixes the layouts and the size, so it has to succeed before the byte counts are read
    // or a frame is converted. The last argument is false because these frames are stored
    // top-down.
    ASSERT_TRUE(converter.Prepare(c.from, c.to, 4, 2, false));
    ASSERT_EQ(converter.SourceBytes(), c.source->size());
    // The filler 0xEE is 238, a value that occurs in none of the expected frames, so a byte the
    // converter leaves unwritten shows up as a mismatch.
    Bytes target(converter.TargetBytes(), 0xEE);
    ASSERT_TRUE(converter.Convert(c.source->data(), c.source->size(), target.data(), target.size()));
    EXPECT_EQ(target, *c.expected);
}

// YUY2 made from UYVY keeps the chroma of both rows and must equal kYuy2. From the 4:2:0 sources
// that detail is already gone, so those rows expect kYuy2From420.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Conversion,
    testing::Values(Case{"YUY2toI420", FrameLayout::YUY2, &kYuy2, FrameLayout::I420, &kI420},
                    Case{"YUY2toYV12", FrameLayout::YUY2, &kYuy2, FrameLayout::YV12, &kYv12},
                    Case{"UYVYtoI420", FrameLayout::UYVY, &kUyvy, FrameLayout::I420, &kI420},
                    Case{"UYVYtoYUY2", FrameLayout::UYVY, &kUyvy, FrameLayout::YUY2, &kYuy2},
                    Case{"NV12toI420", FrameLayout::NV12, &kNv12, FrameLayout::I420, &kI420},
                    Case{"NV12toYUY2", FrameLayout::NV12, &kNv12, FrameLayout::YUY2, &kYuy2From420},
                    Case{"I420toYV12", FrameLayout::I420, &kI420, FrameLayout::YV12, &kYv12},
                    Case{"YV12toI420", FrameLayout::YV12, &kYv12, FrameLayout::I420, &kI420},
                    Case{"I420toYUY2", FrameLayout::I420, &kI420, FrameLayout::YUY2, &kYuy2From420},
                    Case{"YV12toYUY2", FrameLayout::YV12, &kYv12, FrameLayout::YUY2, &kYuy2From420}),
    [](const auto& row) { return std::string(row.param.name); });

// Bitmap RGB, bottom-up: the first row in memory is the bottom of the picture.
Bytes Rgb(int bytesPerPixel, std::uint8_t bottom, std::uint8_t top)
{
    // Builds a 4x2 frame. An RGB24 row is 12 bytes, already a multiple of 4, so no row padding is
    // needed. In the four-byte form the last byte of a pixel is set to 255.
    Bytes frame;
    for (std::uint8_t value : {bottom, top})
        for (int x = 0; x < 4; ++x)
            for (int b = 0; b < bytesPerPixel; ++b)
                frame.push_back(b == 3 ? 255 : value);
    return frame;
}

class RgbConversion : public testing::TestWithParam<std::tuple<FrameLayout, FrameLayout>> {};

TEST_P(RgbConversion, IsLimitedRangeAndTurnsBottomUpRowsOver)
{
    const auto [from, to] = GetParam();
    const Bytes source = Rgb(from == FrameLayout::RGB24 ? 3 : 4, 0, 255); // black bottom, white top
    VideoFrameConverter converter;
    ASSERT_TRUE(converter.Prepare(from, to, 4, 2, true));
    Bytes target(converter.TargetBytes(), 0);
    ASSERT_TRUE(converter.Convert(source.data(), source.size(), target.data(), target.size()));
    // White becomes 235 and black 16, with 128 for neutral chroma. The white row comes first in
    // the target although it is last in the source, which shows that the rows were turned over.
    if (to == FrameLayout::YUY2) {
        EXPECT_EQ(Bytes(target.begin(), target.begin() + 8), (Bytes{235, 128, 235, 128, 235, 128, 235, 128}));
        EXPECT_EQ(Bytes(target.begin() + 8, target.end()), (Bytes{16, 128, 16, 128, 16, 128, 16, 128}));
    } else {
        // Eight luma bytes come first, the white row ahead of the black one, then two U and two V
        // bytes. Both colours are neutral, so averaging their chroma leaves 128.
        EXPECT_EQ(Bytes(target.begin(), target.begin() + 8), (Bytes{235, 235, 235, 235, 16, 16, 16, 16}));
        EXPECT_EQ(Bytes(target.begin() + 8, target.end()), (Bytes{128, 128, 128, 128}));
    }
}

// Combine pairs the two sources with the two targets, which makes four tests.
INSTANTIATE_TEST_SUITE_P(Layouts, RgbConversion,
                         testing::Combine(testing::Values(FrameLayout::RGB24, FrameLayout::RGB32),
                                          testing::Values(FrameLayout::YUY2, FrameLayout::I420)));
} // namespace

TEST(VideoFrameConverter, RefusesShortFramesAndNonRendererTargets)
{
    VideoFrameConverter converter;
    // NV12 is valid as a source, as the table above shows, but is refused as a target.
    EXPECT_FALSE(converter.Prepare(FrameLayout::YUY2, FrameLayout::NV12, 4, 2, false));
    EXPECT_FALSE(converter.Prepare(FrameLayout::YUY2, FrameLayout::I420, 0, 2, false));
    // The same object is prepared after two refusals, so a failed Prepare must not leave it
    // unusable.
    ASSERT_TRUE(converter.Prepare(FrameLayout::YUY2, FrameLayout::I420, 4, 2, false));
    Bytes target(converter.TargetBytes());
    // One byte short is enough to be refused: 15 of the 16 source bytes here, and 11 of the 12
    // target bytes in the next check.
    EXPECT_FALSE(converter.Convert(kYuy2.data(), kYuy2.size() - 1, target.data(), target.size()));
    EXPECT_FALSE(converter.Convert(kYuy2.data(), kYuy2.size(), target.data(), target.size() - 1));
}

TEST(VideoFrameConverter, OddSizesRoundTheChromaUp)
{
    VideoFrameConverter converter;
    ASSERT_TRUE(converter.Prepare(FrameLayout::I420, FrameLayout::YUY2, 3, 3, false));
    // The 3x3 luma takes 9 bytes. Chroma rounds up to 2x2, so the two planes add 4 bytes each and
    // the total is 17.
    EXPECT_EQ(converter.SourceBytes(), 9u + 2 * 4);
    // A YUY2 row holds whole pairs, so 3 pixels take the space of 4: 8 bytes a row and 24 for
    // three rows.
    EXPECT_EQ(converter.TargetBytes(), 2u * 4 * 3);
    Bytes source(converter.SourceBytes(), 128), target(converter.TargetBytes(), 0);
    EXPECT_TRUE(converter.Convert(source.data(), source.size(), target.data(), target.size()));
}

// RGB to YUY2 and RGB24 to 4:2:0 go a band of rows at a time through rows the converter keeps:
// each frame must come out as the library's whole-frame conversion makes it, for odd widths (a
// padding pixel ends each YUY2 row), odd heights, one row (the rows then outgrow the rest of the
// scratch), bands that end inside the frame, both orientations, and a converter prepared again
// for another size between frames.
TEST(VideoFrameConverter, RgbConversionsGiveTheWholeFrameConversionsBytes)
{
    struct Size {
        int width;
        int height;
    };
    struct Pair {
        FrameLayout from;
        FrameLayout to;
        const char* name;
    };
    VideoFrameConverter converter;
    for (const Pair pair : {Pair{FrameLayout::RGB24, FrameLayout::YUY2, "RGB24 to YUY2"},
                            Pair{FrameLayout::RGB32, FrameLayout::YUY2, "RGB32 to YUY2"},
                            Pair{FrameLayout::RGB24, FrameLayout::I420, "RGB24 to I420"},
                            Pair{FrameLayout::RGB24, FrameLayout::YV12, "RGB24 to YV12"}})
        for (const bool bottomUp : {false, true})
            for (const Size size : {Size{640, 360}, Size{33, 37}, Size{5, 1}, Size{1, 1}, Size{1920, 4}, Size{17, 3}}) {
                const int w = size.width;
                const int h = size.height;
                // Rounding up keeps a chroma sample for the last odd column and row: 33x37 gives
                // 17x19.
                const int cw = (w + 1) / 2;
                const int ch = (h + 1) / 2;
                SCOPED_TRACE(std::string(pair.name) + " " + std::to_string(w) + "x" + std::to_string(h) +
                             (bottomUp ? " bottom-up" : " top-down"));
                ASSERT_TRUE(converter.Prepare(pair.from, pair.to, w, h, bottomUp));
                Bytes source(converter.SourceBytes());
                // A fixed seed gives the same bytes on every run, so a failure can be repeated.
                // The top byte is used because the low bits of such a generator repeat after short
                // periods. Row padding gets noise too, so reading it as pixels would change the
                // result.
                std::uint32_t noise = 2024;
                for (std::uint8_t& byte : source) {
                    noise = noise * 1664525u + 1013904223u;
                    byte = static_cast<std::uint8_t>(noise >> 24);
                }
                Bytes target(converter.TargetBytes(), 0xEE);
                ASSERT_TRUE(converter.Convert(source.data(), source.size(), target.data(), target.size()));

                // libyuv takes a negative height to mean that the source is stored bottom-up and
                // turns the rows over.
                const int rows = bottomUp ? -h : h;
                // Bitmap rows are padded to a multiple of 4 bytes: width 33 needs 99 and takes
                // 100, and width 5 needs 15 and takes 16.
                const int rgb24Stride = (w * 3 + 3) / 4 * 4;
                // The same filler as in target, so a byte that the library leaves alone must be
                // left alone by the converter too.
                Bytes expected(target.size(), 0xEE);
                if (pair.to == FrameLayout::YUY2) {
                    // The reference goes through a whole ARGB frame. The first step already turns
                    // the rows over, so the second step is given h and not rows.
                    Bytes argb(static_cast<std::size_t>(w) * 4 * h);
                    if (pair.from == FrameLayout::RGB24)
                        ASSERT_EQ(libyuv::RGB24ToARGB(source.data(), rgb24Stride, argb.data(), w * 4, w, rows), 0);
                    else
                        ASSERT_EQ(libyuv::ARGBCopy(source.data(), w * 4, argb.data(), w * 4, w, rows), 0);
                    // The stride is cw * 4 because two pixels take 4 bytes: width 33 makes 17
                    // pairs and 68 bytes, the last pair being half padding.
                    ASSERT_EQ(libyuv::ARGBToYUY2(argb.data(), w * 4, expected.data(), cw * 4, w, h), 0);
                } else {
                    // The chroma planes follow the luma without gaps. At 33x37 the first starts at
                    // 1221 and the second 17 * 19 = 323 bytes later, at 1544.
                    std::uint8_t* first = expected.data() + static_cast<std::size_t>(w) * h;
                    std::uint8_t* second = first + static_cast<std::size_t>(cw) * ch;
                    // The memory order stays the same and the roles change: I420 has U first and
                    // YV12 has V first.
                    std::uint8_t* u = pair.to == FrameLayout::I420 ? first : second;
                    std::uint8_t* v = pair.to == FrameLayout::I420 ? second : first;
                    ASSERT_EQ(
                        libyuv::RGB24ToI420(source.data(), rgb24Stride, expected.data(), w, u, cw, v, cw, w, rows), 0);
                }
                EXPECT_EQ(target, expected);
            }
}

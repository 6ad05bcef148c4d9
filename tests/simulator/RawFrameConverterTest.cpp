// Conversion of raw frames to YUY2: the four layouts, swapped chroma planes, odd sizes in bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "simulator/PushPin.h"
#include "simulator/RawFrameConverter.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes Convert(const Bytes& source, int width, int height, const std::string& fourCC)
{
    Bytes out(RawFrameLayout{LayoutFromFourCC(fourCC), width, height}.Yuy2Size(), 0xEE);
    CPushPin::ConvertToYUY2(out.data(), source.data(), width, height, fourCC);
    return out;
}

TEST(RawFrameConverterTest, PlanarFramesPairLumaWithTheChromaOfTheirBlock)
{
    // 4 x 2: luma 1..8, first chroma plane 100 101, second 200 201.
    const Bytes frame = {1, 2, 3, 4, 5, 6, 7, 8, 100, 101, 200, 201};
    // YV12: the first chroma plane is V.
    EXPECT_EQ(Convert(frame, 4, 2, "YV12"), (Bytes{1, 200, 2, 100, 3, 201, 4, 101, 5, 200, 6, 100, 7, 201, 8, 101}));
    // IYUV: the same bytes with the planes the other way round.
    EXPECT_EQ(Convert(frame, 4, 2, "IYUV"), (Bytes{1, 100, 2, 200, 3, 101, 4, 201, 5, 100, 6, 200, 7, 101, 8, 201}));
}

TEST(RawFrameConverterTest, GreyGivesNeutralChromaAndPackedIsCopiedUnchanged)
{
    const Bytes grey = {10, 20, 30, 40, 50, 60};
    EXPECT_EQ(Convert(grey, 2, 3, "Y800"), (Bytes{10, 128, 20, 128, 30, 128, 40, 128, 50, 128, 60, 128}));
    Bytes packed(2 * 3 * 2);
    std::iota(packed.begin(), packed.end(), 1);
    EXPECT_EQ(Convert(packed, 2, 3, "YUY2"), packed);
    // Any other text is taken as packed.
    EXPECT_EQ(Convert(packed, 2, 3, "NV12"), packed);
    EXPECT_EQ(Convert(packed, 2, 3, "yv12"), packed);
}

TEST(RawFrameConverterTest, AnOddFrameKeepsEveryRowAndColumnInItsOwnPlace)
{
    // 3 x 3 IYUV: chroma planes of 2 x 2 (the odd column and row rounded up).
    const RawFrameLayout layout{RawLayout::IYUV, 3, 3};
    ASSERT_EQ(layout.FrameSize(), 9u + 4u + 4u);
    const Bytes frame = {1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 101, 102, 103, 200, 201, 202, 203};
    // Rows of whole pixel pairs: the odd last pixel pairs with a copy of itself.
    EXPECT_EQ(Convert(frame, 3, 3, "IYUV"), (Bytes{1, 100, 2, 200, 3, 101, 3, 201, //
                                                   4, 100, 5, 200, 6, 101, 6, 201, //
                                                   7, 102, 8, 202, 9, 103, 9, 203}));
    EXPECT_EQ(Convert({1, 2, 3}, 3, 1, "Y800"), (Bytes{1, 128, 2, 128, 3, 128, 3, 128}));
    // Packed YUY2 of an odd width comes with those padded rows and is copied as it stands.
    const Bytes packed = {1, 10, 2, 20, 3, 11, 9, 21, 4, 12, 5, 22, 6, 13, 9, 23};
    EXPECT_EQ(Convert(packed, 3, 2, "YUY2"), packed);
}

// The rule written plainly, pixel by pixel.
Bytes Reference(const Bytes& src, const RawFrameLayout& layout)
{
    const int w = layout.width;
    if (layout.layout == RawLayout::YUY2)
        return src;
    Bytes out(layout.Yuy2Size());
    for (int r = 0; r < layout.height; ++r) {
        // Every pixel of the padded row; the padding one (c == w) repeats the last.
        for (int c = 0; c < 2 * layout.ChromaWidth(); ++c) {
            const std::size_t at = static_cast<std::size_t>(r) * layout.Yuy2RowBytes() + 2 * c;
            const std::size_t block = static_cast<std::size_t>(r / 2) * layout.ChromaWidth() + c / 2;
            std::uint8_t chroma = 128;
            if (layout.IsPlanar420())
                chroma = src[(c % 2 == 0 ? layout.UOffset() : layout.VOffset()) + block];
            out[at] = src[static_cast<std::size_t>(r) * w + std::min(c, w - 1)];
            out[at + 1] = chroma;
        }
    }
    return out;
}

TEST(RawFrameConverterTest, EverySizeMatchesTheRuleAndStaysInsideItsBuffers)
{
    constexpr std::size_t kGuard = 64;
    for (const RawLayout kind : {RawLayout::YV12, RawLayout::IYUV, RawLayout::Y800, RawLayout::YUY2}) {
        for (const int w : {1, 2, 3, 31, 32, 33, 63, 64, 65, 97, 720}) {
            for (const int h : {1, 2, 3, 5}) {
                const RawFrameLayout layout{kind, w, h};
                // The source holds exactly one frame; reading past it would be caught by the sanitizers.
                auto source = std::make_unique<std::uint8_t[]>(layout.FrameSize());
                for (std::size_t i = 0; i < layout.FrameSize(); ++i)
                    source[i] = static_cast<std::uint8_t>(i * 31 + 7);
                Bytes out(layout.Yuy2Size() + kGuard, 0xEE);
                ConvertRawFrameToYUY2(out.data(), source.get(), layout);
                const Bytes expected = Reference(Bytes(source.get(), source.get() + layout.FrameSize()), layout);
                ASSERT_EQ(Bytes(out.begin(), out.end() - kGuard), expected)
                    << static_cast<int>(kind) << " " << w << "x" << h;
                ASSERT_EQ(Bytes(out.end() - kGuard, out.end()), Bytes(kGuard, 0xEE)) << "written past the frame";
            }
        }
    }
}
} // namespace

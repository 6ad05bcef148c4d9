// The pixel-format table against sizes worked out by hand: every layout at even and odd sizes,
// 1 x 1 and large frames, and sizes whose bytes do not fit refused rather than wrapped.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/media/graph/PixelFormats.h"

namespace {
constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();

struct Plane {
    std::size_t stride;
    std::size_t rows;
    std::size_t offset;
};

struct SizeCase {
    PixelFormat format;
    std::size_t width;
    std::size_t height;
    std::vector<Plane> planes;
    std::size_t frameBytes;
    // Where Cb and Cr start (packed layouts: their one plane); none for grey and RGB.
    std::size_t cbOffset;
    std::size_t crOffset;
};
constexpr std::size_t kNone = kMax;

const SizeCase kSizeCases[] = {
    // Packed 4:2:2: whole pixel pairs of 4 bytes, so an odd width pads its last pair.
    {PixelFormat::YUY2, 1, 1, {{4, 1, 0}}, 4, 0, 0},
    {PixelFormat::YUY2, 2, 2, {{4, 2, 0}}, 8, 0, 0},
    {PixelFormat::YUY2, 175, 143, {{352, 143, 0}}, 50336, 0, 0},
    {PixelFormat::YUY2, 176, 144, {{352, 144, 0}}, 50688, 0, 0},
    {PixelFormat::YUY2, 1080, 1920, {{2160, 1920, 0}}, 4147200, 0, 0},
    {PixelFormat::UYVY, 3, 2, {{8, 2, 0}}, 16, 0, 0},
    // NV12: luma, then Cb Cr pairs for each 2 x 2 block, odd sizes rounding up.
    {PixelFormat::NV12, 1, 1, {{1, 1, 0}, {2, 1, 1}}, 3, 1, 1},
    {PixelFormat::NV12, 5, 3, {{5, 3, 0}, {6, 2, 15}}, 27, 15, 15},
    {PixelFormat::NV12, 640, 480, {{640, 480, 0}, {640, 240, 307200}}, 460800, 307200, 307200},
    // Planar 4:2:0: I420 puts U after luma, YV12 V; odd sizes round the chroma up.
    {PixelFormat::I420, 1, 1, {{1, 1, 0}, {1, 1, 1}, {1, 1, 2}}, 3, 1, 2},
    {PixelFormat::I420, 3, 3, {{3, 3, 0}, {2, 2, 9}, {2, 2, 13}}, 17, 9, 13},
    {PixelFormat::I420, 5, 4, {{5, 4, 0}, {3, 2, 20}, {3, 2, 26}}, 32, 20, 26},
    {PixelFormat::I420, 176, 144, {{176, 144, 0}, {88, 72, 25344}, {88, 72, 31680}}, 38016, 25344, 31680},
    {PixelFormat::YV12, 3, 3, {{3, 3, 0}, {2, 2, 9}, {2, 2, 13}}, 17, 13, 9},
    {PixelFormat::YV12,
     1920,
     1080,
     {{1920, 1080, 0}, {960, 540, 2073600}, {960, 540, 2592000}},
     3110400,
     2592000,
     2073600},
    // Planar 4:2:2: chroma halved across only.
    {PixelFormat::I422, 5, 3, {{5, 3, 0}, {3, 3, 15}, {3, 3, 24}}, 33, 15, 24},
    {PixelFormat::Y800, 1, 1, {{1, 1, 0}}, 1, kNone, kNone},
    {PixelFormat::Y800, 33, 17, {{33, 17, 0}}, 561, kNone, kNone},
    // Bitmaps: rows padded to 4 bytes.
    {PixelFormat::RGB1, 33, 2, {{8, 2, 0}}, 16, kNone, kNone},
    {PixelFormat::RGB4, 9, 1, {{8, 1, 0}}, 8, kNone, kNone},
    {PixelFormat::RGB8, 5, 3, {{8, 3, 0}}, 24, kNone, kNone},
    {PixelFormat::RGB555, 3, 2, {{8, 2, 0}}, 16, kNone, kNone},
    {PixelFormat::RGB565, 1, 1, {{4, 1, 0}}, 4, kNone, kNone},
    {PixelFormat::RGB24, 1, 1, {{4, 1, 0}}, 4, kNone, kNone},
    {PixelFormat::RGB24, 5, 2, {{16, 2, 0}}, 32, kNone, kNone},
    {PixelFormat::RGB24, 176, 144, {{528, 144, 0}}, 76032, kNone, kNone},
    {PixelFormat::RGB32, 3, 3, {{12, 3, 0}}, 36, kNone, kNone},
    {PixelFormat::RGB32, 3840, 2160, {{15360, 2160, 0}}, 33177600, kNone, kNone},
};

TEST(PixelFormats, EveryLayoutGivesTheStridesPlanesAndFrameSizeWorkedOutByHand)
{
    for (const SizeCase& c : kSizeCases) {
        const PixelFormatInfo& info = PixelFormatInfo::Of(c.format);
        SCOPED_TRACE(testing::Message() << info.name << " " << c.width << "x" << c.height);
        ASSERT_EQ(info.format, c.format);
        ASSERT_EQ(info.planeCount, c.planes.size());
        for (std::size_t p = 0; p < c.planes.size(); ++p) {
            EXPECT_EQ(info.Stride(c.width, p), c.planes[p].stride) << "plane " << p;
            EXPECT_EQ(info.Rows(c.height, p), c.planes[p].rows) << "plane " << p;
            EXPECT_EQ(info.PlaneBytes(c.width, c.height, p), c.planes[p].stride * c.planes[p].rows) << "plane " << p;
            EXPECT_EQ(info.PlaneOffset(c.width, c.height, p), c.planes[p].offset) << "plane " << p;
        }
        EXPECT_EQ(info.Stride(c.width, c.planes.size()), 0u) << "a plane the layout lacks";
        EXPECT_EQ(info.FrameBytes(c.width, c.height), c.frameBytes);
        if (c.cbOffset == kNone) {
            EXPECT_EQ(info.cbPlane, PixelFormatInfo::kNoPlane);
            EXPECT_EQ(info.crPlane, PixelFormatInfo::kNoPlane);
        } else {
            EXPECT_EQ(info.PlaneOffset(c.width, c.height, info.cbPlane), c.cbOffset);
            EXPECT_EQ(info.PlaneOffset(c.width, c.height, info.crPlane), c.crOffset);
        }
    }
}

TEST(PixelFormats, EachPlaneCarriesItsBitsPerPixelAndTheyAddUpToTheBitCount)
{
    const struct {
        PixelFormat format;
        std::vector<unsigned> bits;
        WORD bitCount;
    } cases[] = {
        {PixelFormat::YUY2, {16}, 16},      {PixelFormat::NV12, {8, 4}, 12},    {PixelFormat::I420, {8, 2, 2}, 12},
        {PixelFormat::YV12, {8, 2, 2}, 12}, {PixelFormat::I422, {8, 4, 4}, 16}, {PixelFormat::Y800, {8}, 8},
        {PixelFormat::RGB1, {1}, 1},        {PixelFormat::RGB4, {4}, 4},        {PixelFormat::RGB24, {24}, 24},
    };
    for (const auto& c : cases) {
        const PixelFormatInfo& info = PixelFormatInfo::Of(c.format);
        SCOPED_TRACE(info.name);
        ASSERT_EQ(info.planeCount, c.bits.size());
        for (std::size_t p = 0; p < c.bits.size(); ++p)
            EXPECT_EQ(info.planes[p].BitsPerPixel(), c.bits[p]) << "plane " << p;
        EXPECT_EQ(info.bitCount, c.bitCount);
    }
}

TEST(PixelFormats, ASizeWhoseBytesDoNotFitIsRefusedRatherThanWrapped)
{
    const PixelFormatInfo& yuy2 = PixelFormatInfo::Of(PixelFormat::YUY2);
    const PixelFormatInfo& i420 = PixelFormatInfo::Of(PixelFormat::I420);
    const PixelFormatInfo& rgb24 = PixelFormatInfo::Of(PixelFormat::RGB24);
    // A row of more bytes than a size holds.
    EXPECT_EQ(yuy2.Stride(kMax, 0), 0u);
    EXPECT_EQ(yuy2.FrameBytes(kMax, 1), 0u);
    // A row that fits, until the bitmap's padding is added to it.
    EXPECT_EQ(rgb24.Stride(kMax / 3, 0), 0u);
    EXPECT_EQ(rgb24.Stride(kMax / 3 - 1, 0), kMax - 3);
    // Rows that fit, but not all of them.
    EXPECT_EQ(yuy2.Stride(2, 0), 4u);
    EXPECT_EQ(yuy2.FrameBytes(2, kMax), 0u);
    EXPECT_EQ(yuy2.FrameBytes(2, kMax / 4 + 1), 0u);
    EXPECT_EQ(yuy2.FrameBytes(2, kMax / 4), kMax - 3);
    // A luma plane of 2^64 bytes.
    const std::size_t big = std::size_t{1} << 32;
    EXPECT_EQ(i420.PlaneBytes(big, big, 0), 0u);
    EXPECT_EQ(i420.FrameBytes(big, big), 0u);
    // Every plane fits, their sum does not.
    EXPECT_EQ(i420.PlaneBytes(big, big - 1, 0), kMax - big + 1);
    EXPECT_EQ(i420.PlaneBytes(big, big - 1, 1), std::size_t{1} << 62);
    EXPECT_EQ(i420.FrameBytes(big, big - 1), 0u);
    // Nothing to lay out.
    EXPECT_EQ(i420.FrameBytes(0, 3), 0u);
    EXPECT_EQ(i420.FrameBytes(3, 0), 0u);
}

TEST(PixelFormats, MediaTypesFindTheirLayoutByCompressionOrSubtype)
{
    const struct {
        DWORD compression;
        WORD bitCount;
        const PixelFormatInfo* expected;
    } byCompression[] = {
        {FOURCC_YUY2, 16, &PixelFormatInfo::Of(PixelFormat::YUY2)},
        {FOURCC_YUY2, 0, &PixelFormatInfo::Of(PixelFormat::YUY2)}, // the bit count names no YUV layout
        {FOURCC_IYUV, 12, &PixelFormatInfo::Of(PixelFormat::I420)},
        {FOURCC_I420, 12, &PixelFormatInfo::Of(PixelFormat::I420)},
        {FOURCC_YV12, 12, &PixelFormatInfo::Of(PixelFormat::YV12)},
        {FOURCC_Y800, 8, &PixelFormatInfo::Of(PixelFormat::Y800)},
        {BI_RGB, 24, &PixelFormatInfo::Of(PixelFormat::RGB24)},
        {BI_RGB, 16, &PixelFormatInfo::Of(PixelFormat::RGB555)},
        {BI_BITFIELDS, 16, &PixelFormatInfo::Of(PixelFormat::RGB565)},
        {BI_BITFIELDS, 32, &PixelFormatInfo::Of(PixelFormat::RGB32)},
        {BI_RGB, 8, &PixelFormatInfo::Of(PixelFormat::RGB8)},
        {BI_RGB, 12, nullptr},
        {FOURCC_MJPG, 24, nullptr},
        {MakeFourCC('H', '2', '6', '4'), 24, nullptr},
    };
    for (const auto& c : byCompression)
        EXPECT_EQ(PixelFormatInfo::FromCompression(c.compression, c.bitCount), c.expected)
            << std::hex << c.compression << " at " << std::dec << c.bitCount << " bits";

    EXPECT_EQ(PixelFormatInfo::FromSubtype(MEDIASUBTYPE_IYUV), &PixelFormatInfo::Of(PixelFormat::I420));
    EXPECT_EQ(PixelFormatInfo::FromSubtype(MEDIASUBTYPE_YV12), &PixelFormatInfo::Of(PixelFormat::YV12));
    EXPECT_EQ(PixelFormatInfo::FromSubtype(MEDIASUBTYPE_RGB32), &PixelFormatInfo::Of(PixelFormat::RGB32));
    EXPECT_EQ(PixelFormatInfo::FromSubtype(MEDIASUBTYPE_MJPG), nullptr);
    EXPECT_EQ(PixelFormatInfo::FromSubtype(GUID_NULL), nullptr);
}

// The frame size a media type's header gives: rows counted either way up, nothing for a header
// without rows or a layout the table lacks.
TEST(PixelFormats, AHeadersFrameSizeCountsItsRowsEitherWayUp)
{
    const struct {
        DWORD compression;
        LONG width;
        LONG height;
        WORD bitCount;
        std::size_t bytes;
    } cases[] = {
        {FOURCC_YUY2, 175, 143, 16, 50336},
        {FOURCC_YUY2, 175, -143, 16, 50336},
        {FOURCC_IYUV, 3, 3, 12, 17},
        {FOURCC_NV12, 5, -3, 12, 27},
        {BI_RGB, 5, 2, 24, 32},
        {BI_RGB, 5, -2, 24, 32},
        {BI_BITFIELDS, 3, 2, 16, 16},
        {BI_RGB, 3, 3, 32, 36},
        {FOURCC_YUY2, 0, 4, 16, 0},
        {FOURCC_YUY2, -4, 4, 16, 0},
        {FOURCC_YUY2, 4, 0, 16, 0},
        {FOURCC_YUY2, 4, std::numeric_limits<LONG>::min(), 16, 0},
        {FOURCC_MJPG, 640, 480, 24, 0},
        // The largest header: a 2^31 - 1 square of 32-bit pixels, 2^64 - 2^34 + 4 bytes, still fits.
        {BI_RGB, std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::min() + 1, 32,
         std::size_t{0x7FFFFFFF} * 4 * 0x7FFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameBytes(c.compression, c.width, c.height, c.bitCount), c.bytes)
            << std::hex << c.compression << std::dec << " " << c.width << "x" << c.height;
}
} // namespace

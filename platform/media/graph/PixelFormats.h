// The one table of uncompressed pixel layouts: planes, bits, subsampling and the bytes of a frame.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/media/graph/MediaType.h"

// clang-format off
enum class PixelFormat : std::uint8_t {
    YUY2, UYVY, NV12, I420, YV12, I422, Y800, RGB1, RGB4, RGB8, RGB555, RGB565, RGB24, RGB32
};
// clang-format on

// One plane: rows of pixel groups side by side. A group is pixelsPerGroup pixels of a row (the
// horizontal subsampling, or the pixels one packed word holds) in bytesPerGroup bytes, and one
// plane row stands for rowsPerRow image rows (the vertical subsampling). A column or row left
// over at an odd size makes a whole group of its own: an odd-width YUY2 row ends with a pair
// whose second pixel is padding, and odd-sized 4:2:0 chroma rounds up.
struct PlaneLayout {
    std::uint8_t bytesPerGroup = 0;
    std::uint8_t pixelsPerGroup = 1;
    std::uint8_t rowsPerRow = 1;

    // Bits one image pixel takes in this plane: 2 for a 4:2:0 chroma plane.
    constexpr unsigned BitsPerPixel() const { return bytesPerGroup * 8u / (pixelsPerGroup * rowsPerRow); }
};

// A layout's planes lie one straight after the other. Sizes come in pixels, as unsigned counts;
// every size this table gives is 0 where the frame is empty or its bytes do not fit a size_t.
struct PixelFormatInfo {
    static constexpr std::uint8_t kNoPlane = 0xFF;

    PixelFormat format;
    const char* name;
    GUID subtype;
    // biCompression: the FourCC, or BI_RGB / BI_BITFIELDS for bitmap RGB.
    DWORD compression;
    // Another FourCC of the same layout (IYUV is I420), or 0.
    DWORD aliasFourCC;
    // biBitCount: the bits of one pixel over all planes.
    WORD bitCount;
    std::uint8_t planeCount;
    std::array<PlaneLayout, 3> planes; // in memory order
    // The plane holding Cb (U) and the one holding Cr (V): the single plane of a packed layout,
    // the interleaved chroma plane of NV12, kNoPlane without chroma.
    std::uint8_t cbPlane;
    std::uint8_t crPlane;
    // Bitmap RGB: every row padded to 4 bytes, rows bottom-up unless the height is negative.
    bool bitmap;

    constexpr bool IsPlanar() const { return planeCount > 1; }

    // Bytes of one row of a plane.
    constexpr std::size_t Stride(std::size_t width, std::size_t plane) const
    {
        if (plane >= planeCount)
            return 0;
        const PlaneLayout& p = planes[plane];
        std::size_t bytes = 0;
        if (__builtin_mul_overflow(Groups(width, p.pixelsPerGroup), p.bytesPerGroup, &bytes))
            return 0;
        if (bitmap && __builtin_add_overflow(bytes, std::size_t{3}, &bytes))
            return 0;
        return bitmap ? bytes & ~std::size_t{3} : bytes;
    }
    // Rows of a plane.
    constexpr std::size_t Rows(std::size_t height, std::size_t plane) const
    {
        return plane < planeCount ? Groups(height, planes[plane].rowsPerRow) : 0;
    }
    constexpr std::size_t PlaneBytes(std::size_t width, std::size_t height, std::size_t plane) const
    {
        std::size_t bytes = 0;
        return __builtin_mul_overflow(Stride(width, plane), Rows(height, plane), &bytes) ? 0 : bytes;
    }
    // Where a plane starts in the frame (meaningful where FrameBytes is not 0).
    constexpr std::size_t PlaneOffset(std::size_t width, std::size_t height, std::size_t plane) const
    {
        std::size_t offset = 0;
        for (std::size_t p = 0; p < plane && p < planeCount; ++p)
            offset += PlaneBytes(width, height, p);
        return offset;
    }
    // Bytes of one whole frame.
    constexpr std::size_t FrameBytes(std::size_t width, std::size_t height) const
    {
        std::size_t total = 0;
        for (std::size_t p = 0; p < planeCount; ++p) {
            const std::size_t bytes = PlaneBytes(width, height, p);
            if (bytes == 0 || __builtin_add_overflow(total, bytes, &total))
                return 0;
        }
        return total;
    }

    // The entry of a layout: a constant-time look-up.
    static constexpr const PixelFormatInfo& Of(PixelFormat format);
    // The entry a bitmap header names: its FourCC (or alias), or for BI_RGB and BI_BITFIELDS the
    // bitmap layout of that bit count; null for none (compressed video, a depth bitmaps lack).
    static const PixelFormatInfo* FromCompression(DWORD compression, WORD bitCount);
    // The entry of a media subtype (IYUV's is I420's); null for none.
    static const PixelFormatInfo* FromSubtype(const GUID& subtype);

private:
    // Groups of a power of two pixels: a shift and a mask, so a frame's geometry costs no division.
    static constexpr std::size_t Groups(std::size_t pixels, std::size_t perGroup)
    {
        return (pixels >> std::countr_zero(perGroup)) + ((pixels & (perGroup - 1)) != 0 ? 1 : 0);
    }
};

namespace pixel_formats_detail {
using P = PlaneLayout;
constexpr std::uint8_t kNone = PixelFormatInfo::kNoPlane;
// One entry per PixelFormat, in its order.
// clang-format off
inline constexpr std::array<PixelFormatInfo, 14> kTable{{
    {PixelFormat::YUY2, "YUY2", MEDIASUBTYPE_YUY2, FOURCC_YUY2, 0, 16, 1, {P{4, 2, 1}}, 0, 0, false},
    {PixelFormat::UYVY, "UYVY", MEDIASUBTYPE_UYVY, FOURCC_UYVY, 0, 16, 1, {P{4, 2, 1}}, 0, 0, false},
    {PixelFormat::NV12, "NV12", MEDIASUBTYPE_NV12, FOURCC_NV12, 0, 12, 2, {P{1, 1, 1}, P{2, 2, 2}}, 1, 1, false},
    {PixelFormat::I420, "I420", MEDIASUBTYPE_I420, FOURCC_I420, FOURCC_IYUV, 12, 3,
     {P{1, 1, 1}, P{1, 2, 2}, P{1, 2, 2}}, 1, 2, false},
    {PixelFormat::YV12, "YV12", MEDIASUBTYPE_YV12, FOURCC_YV12, 0, 12, 3, {P{1, 1, 1}, P{1, 2, 2}, P{1, 2, 2}}, 2, 1,
     false},
    {PixelFormat::I422, "I422", MEDIASUBTYPE_I422, FOURCC_I422, 0, 16, 3, {P{1, 1, 1}, P{1, 2, 1}, P{1, 2, 1}}, 1, 2,
     false},
    {PixelFormat::Y800, "Y800", MEDIASUBTYPE_Y800, FOURCC_Y800, 0, 8, 1, {P{1, 1, 1}}, kNone, kNone, false},
    // Palette indices: 8, 2 or 1 pixels per byte.
    {PixelFormat::RGB1, "RGB1", MEDIASUBTYPE_RGB1, BI_RGB, 0, 1, 1, {P{1, 8, 1}}, kNone, kNone, true},
    {PixelFormat::RGB4, "RGB4", MEDIASUBTYPE_RGB4, BI_RGB, 0, 4, 1, {P{1, 2, 1}}, kNone, kNone, true},
    {PixelFormat::RGB8, "RGB8", MEDIASUBTYPE_RGB8, BI_RGB, 0, 8, 1, {P{1, 1, 1}}, kNone, kNone, true},
    {PixelFormat::RGB555, "RGB555", MEDIASUBTYPE_RGB555, BI_RGB, 0, 16, 1, {P{2, 1, 1}}, kNone, kNone, true},
    {PixelFormat::RGB565, "RGB565", MEDIASUBTYPE_RGB565, BI_BITFIELDS, 0, 16, 1, {P{2, 1, 1}}, kNone, kNone, true},
    {PixelFormat::RGB24, "RGB24", MEDIASUBTYPE_RGB24, BI_RGB, 0, 24, 1, {P{3, 1, 1}}, kNone, kNone, true},
    {PixelFormat::RGB32, "RGB32", MEDIASUBTYPE_RGB32, BI_RGB, 0, 32, 1, {P{4, 1, 1}}, kNone, kNone, true},
}};
// clang-format on

constexpr bool WellFormed()
{
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        const PixelFormatInfo& info = kTable[i];
        unsigned bits = 0;
        for (std::size_t p = 0; p < info.planeCount; ++p) {
            bits += info.planes[p].BitsPerPixel();
            if (!std::has_single_bit(info.planes[p].pixelsPerGroup) || !std::has_single_bit(info.planes[p].rowsPerRow))
                return false;
        }
        if (static_cast<std::size_t>(info.format) != i || bits != info.bitCount || info.planeCount == 0 ||
            info.planeCount > info.planes.size())
            return false;
    }
    return true;
}
static_assert(WellFormed(), "each entry sits at its format's place, its groups are powers of two pixels and rows, "
                            "and its planes' bits add up to its bit count");
} // namespace pixel_formats_detail

constexpr const PixelFormatInfo& PixelFormatInfo::Of(PixelFormat format)
{
    return pixel_formats_detail::kTable[static_cast<std::size_t>(format)];
}

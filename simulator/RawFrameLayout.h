// RawFrameLayout: where the planes of a raw YV12, IYUV, Y800 or YUY2 frame lie, and its size.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/media/graph/PixelFormats.h"

enum class RawLayout { YV12, IYUV, Y800, YUY2 };

// The layout a FourCC text names, compared whole and case-sensitively; any other text is YUY2.
constexpr RawLayout LayoutFromFourCC(std::string_view fourCC)
{
    if (fourCC == "YV12")
        return RawLayout::YV12;
    if (fourCC == "IYUV")
        return RawLayout::IYUV;
    if (fourCC == "Y800")
        return RawLayout::Y800;
    return RawLayout::YUY2;
}

// Raw frames take the pixel-format table's layouts as they stand, on disk as on the wire:
// planes follow one another with no padding, rows top first. The 4:2:0 chroma planes hold one
// byte per 2 x 2 block, an odd last column or row making a block of its own, so an odd-sized
// frame has whole chroma for every pixel (the layout other raw video tools write). Packed YUY2
// rows hold whole pixel pairs: an odd width's row ends with a pair whose second pixel is
// padding, as other tools write and read it (a 175-pixel row takes 352 bytes).
struct RawFrameLayout {
    RawLayout layout = RawLayout::YUY2;
    int width = 0;
    int height = 0;

    // The table's entry of the raw layout (IYUV is I420), and of the YUY2 every layout becomes.
    constexpr const PixelFormatInfo& Info() const
    {
        switch (layout) {
        case RawLayout::YV12:
            return PixelFormatInfo::Of(PixelFormat::YV12);
        case RawLayout::IYUV:
            return PixelFormatInfo::Of(PixelFormat::I420);
        case RawLayout::Y800:
            return PixelFormatInfo::Of(PixelFormat::Y800);
        case RawLayout::YUY2:
            break;
        }
        return Yuy2Info();
    }
    static constexpr const PixelFormatInfo& Yuy2Info() { return PixelFormatInfo::Of(PixelFormat::YUY2); }

    // Bytes of one row of a 4:2:0 chroma plane.
    constexpr int ChromaWidth() const { return static_cast<int>(Chroma420().Stride(Width(), 1)); }
    constexpr bool IsPlanar420() const { return layout == RawLayout::YV12 || layout == RawLayout::IYUV; }
    // Bytes of one packed YUY2 row and frame, the conversion's output in every layout.
    constexpr std::size_t Yuy2RowBytes() const { return Yuy2Info().Stride(Width(), 0); }
    constexpr std::size_t Yuy2Size() const { return Yuy2Info().FrameBytes(Width(), Height()); }

    // Bytes of one raw frame.
    constexpr std::size_t FrameSize() const { return Info().FrameBytes(Width(), Height()); }
    // Offsets of the U and V planes of a 4:2:0 frame: YV12 puts V first, IYUV U first.
    constexpr std::size_t UOffset() const { return Info().PlaneOffset(Width(), Height(), Info().cbPlane); }
    constexpr std::size_t VOffset() const { return Info().PlaneOffset(Width(), Height(), Info().crPlane); }

private:
    static constexpr const PixelFormatInfo& Chroma420() { return PixelFormatInfo::Of(PixelFormat::I420); }
    // A size below 1 makes an empty frame.
    constexpr std::size_t Width() const { return width > 0 ? static_cast<std::size_t>(width) : 0; }
    constexpr std::size_t Height() const { return height > 0 ? static_cast<std::size_t>(height) : 0; }
};

static_assert(RawFrameLayout{RawLayout::YV12, 176, 144}.FrameSize() == 38016);
static_assert(RawFrameLayout{RawLayout::Y800, 176, 144}.FrameSize() == 25344);
static_assert(RawFrameLayout{RawLayout::YUY2, 176, 144}.FrameSize() == 50688);
static_assert(RawFrameLayout{RawLayout::IYUV, 3, 3}.FrameSize() == 9 + 2 * 4);
static_assert(RawFrameLayout{RawLayout::YUY2, 175, 143}.FrameSize() == 50336);

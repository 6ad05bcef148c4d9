// YUV to BGRX conversion and smooth scaling over the vector kernels of the YUV library.
#include "platform/media/render/SoftwareScaler.h"

#include <algorithm>

#include <libyuv/convert_argb.h>

namespace {
// Clamps the source rectangle into the frame, on even coordinates so chroma stays aligned.
RECT ClampSource(const VideoFormat& format, const RECT& source)
{
    RECT r = source;
    // An empty or inverted rectangle stands for the whole frame.
    if (r.right <= r.left || r.bottom <= r.top)
        r = RECT{0, 0, format.width, format.height};
    // Clearing the lowest bit rounds down, so a left edge of 5 becomes 4. The right and bottom
    // edges are only limited, so the width and height may still be odd.
    r.left = std::max<LONG>(0, r.left) & ~1;
    r.top = std::max<LONG>(0, r.top) & ~1;
    // A rectangle wholly outside the frame comes out inverted: left 700 on a frame 640 wide gives
    // a width of -60, which Convert rejects.
    r.right = std::min<LONG>(format.width, r.right);
    r.bottom = std::min<LONG>(format.height, r.bottom);
    return r;
}

bool ToArgb(const VideoFormat& format, const FramePlanes& planes, const RECT& src, BYTE* dst, int dstStride)
{
    const int w = src.right - src.left;
    const int h = src.bottom - src.top;
    if (format.fourcc == FOURCC_YUY2) {
        // YUY2 takes two bytes a pixel, and two pixels share one chroma pair. An even left edge
        // therefore starts on a whole four-byte group.
        const BYTE* from = planes.y + static_cast<std::size_t>(src.top) * planes.yStride + src.left * 2;
        return libyuv::YUY2ToARGB(from, planes.yStride, dst, dstStride, w, h) == 0;
    }
    const std::size_t lumaOffset = static_cast<std::size_t>(src.top) * planes.yStride + src.left;
    // Chroma has half the resolution both ways, so luma row 10, column 20 goes with chroma row 5,
    // column 10. YV12 needs no branch of its own because Locate has already told the U and V
    // planes apart.
    const std::size_t chromaOffset = static_cast<std::size_t>(src.top / 2) * planes.uvStride + src.left / 2;
    return libyuv::I420ToARGB(planes.y + lumaOffset, planes.yStride, planes.u + chromaOffset, planes.uvStride,
                              planes.v + chromaOffset, planes.uvStride, dst, dstStride, w, h) == 0;
}
} // namespace

bool SoftwareScaler::Convert(const VideoFormat& format, const BYTE* data, std::size_t length, const RECT& source,
                             BYTE* dst, int dstStride, int width, int height)
{
    FramePlanes planes;
    // Locate checks the length against the format before any pixel is read.
    if (!dst || width <= 0 || height <= 0 || !FramePlanes::Locate(format, data, length, &planes))
        return false;
    const RECT src = ClampSource(format, source);
    const int srcW = src.right - src.left;
    const int srcH = src.bottom - src.top;
    if (srcW <= 0 || srcH <= 0)
        return false;
    // With no scaling to do, the pixels go straight into the caller's buffer.
    if (srcW == width && srcH == height)
        return ToArgb(format, planes, src, dst, dstStride);
    // The buffer may be left larger by an earlier frame, so the row stride below comes from srcW
    // and not from the buffer's size.
    const std::size_t bytes = static_cast<std::size_t>(srcW) * srcH * 4;
    if (m_converted.size() < bytes)
        m_converted.resize(bytes);
    if (!ToArgb(format, planes, src, m_converted.data(), srcW * 4))
        return false;
    return m_bilinear.Scale(m_converted.data(), srcW * 4, srcW, srcH, dst, dstStride, width, height);
}

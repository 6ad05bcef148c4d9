// Frame layouts the renderers accept and where their planes lie.
#include "platform/media/render/VideoFormat.h"

#include <cstdlib>
#include <limits>

namespace {
constexpr LONG kMaxDimension = 16384;

std::size_t ChromaWidth(LONG width) { return (static_cast<std::size_t>(width) + 1) / 2; }
std::size_t ChromaHeight(LONG height) { return (static_cast<std::size_t>(height) + 1) / 2; }
} // namespace

std::size_t VideoFormat::FrameBytes() const
{
    if (!IsValid())
        return 0;
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    if (fourcc == FOURCC_YUY2)
        return ChromaWidth(width) * 4 * h;
    return w * h + 2 * ChromaWidth(width) * ChromaHeight(height);
}

bool VideoFormat::FromMediaType(const AM_MEDIA_TYPE& mt, VideoFormat* format)
{
    if (!(mt.majortype == MEDIATYPE_Video))
        return false;
    DWORD fourcc = 0;
    if (mt.subtype == MEDIASUBTYPE_YUY2)
        fourcc = FOURCC_YUY2;
    else if (mt.subtype == MEDIASUBTYPE_I420 || mt.subtype == MEDIASUBTYPE_IYUV)
        fourcc = FOURCC_I420;
    else if (mt.subtype == MEDIASUBTYPE_YV12)
        fourcc = FOURCC_YV12;
    else
        return false;
    const VIDEOINFOHEADER* vih = VideoInfoOf(mt);
    if (!vih)
        return false;
    const LONG width = vih->bmiHeader.biWidth;
    const LONG height = vih->bmiHeader.biHeight == std::numeric_limits<LONG>::min()
                            ? 0
                            : std::labs(vih->bmiHeader.biHeight); // YUV rows run top-down either way
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
        return false;
    *format = VideoFormat{fourcc, width, height};
    return true;
}

bool FramePlanes::Locate(const VideoFormat& format, const BYTE* data, std::size_t length, FramePlanes* planes)
{
    if (!data || !format.IsValid() || length < format.FrameBytes())
        return false;
    FramePlanes p;
    p.y = data;
    if (format.fourcc == FOURCC_YUY2) {
        p.yStride = static_cast<int>(ChromaWidth(format.width) * 4);
    } else {
        const std::size_t lumaBytes = static_cast<std::size_t>(format.width) * static_cast<std::size_t>(format.height);
        const std::size_t chromaBytes = ChromaWidth(format.width) * ChromaHeight(format.height);
        const BYTE* first = data + lumaBytes;
        const BYTE* second = first + chromaBytes;
        p.yStride = format.width;
        p.uvStride = static_cast<int>(ChromaWidth(format.width));
        // I420 stores U then V; YV12 stores V then U.
        p.u = format.fourcc == FOURCC_YV12 ? second : first;
        p.v = format.fourcc == FOURCC_YV12 ? first : second;
    }
    *planes = p;
    return true;
}

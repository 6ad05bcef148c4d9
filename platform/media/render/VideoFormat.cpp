// Frame layouts the renderers accept and where their planes lie.
#include "platform/media/render/VideoFormat.h"

#include <cstdlib>
#include <limits>

namespace {
// Bounds each side so that strides fit an int and frame sizes stay small enough to compute: the
// largest YUY2 frame is 16384 x 16384 x 2 = 536,870,912 bytes.
constexpr LONG kMaxDimension = 16384;
} // namespace

// Any code other than YUY2 and YV12, even 0, falls through to the I420 layout, so validity has to
// be tested first, as FrameBytes does.
const PixelFormatInfo& VideoFormat::Layout() const
{
    if (fourcc == FOURCC_YUY2)
        return PixelFormatInfo::Of(PixelFormat::YUY2);
    return PixelFormatInfo::Of(fourcc == FOURCC_YV12 ? PixelFormat::YV12 : PixelFormat::I420);
}

std::size_t VideoFormat::FrameBytes() const
{
    // Also guards the casts below, where a negative side would turn into a huge unsigned number.
    if (!IsValid())
        return 0;
    return Layout().FrameBytes(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
}

bool VideoFormat::FromMediaType(const AM_MEDIA_TYPE& mt, VideoFormat* format)
{
    if (!(mt.majortype == MEDIATYPE_Video))
        return false;
    DWORD fourcc = 0;
    // I420 and IYUV name one layout and become one code, so formats made from either compare
    // equal.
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
    // The lowest LONG has no positive counterpart and std::abs would overflow on it; it becomes 0
    // and is refused below. A height of -480 becomes 480.
    const LONG height = vih->bmiHeader.biHeight == std::numeric_limits<LONG>::min()
                            ? 0
                            : std::abs(vih->bmiHeader.biHeight); // YUV rows run top-down either way
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
        return false;
    *format = VideoFormat{fourcc, width, height};
    return true;
}

bool FramePlanes::Locate(const VideoFormat& format, const BYTE* data, std::size_t length, FramePlanes* planes)
{
    const std::size_t bytes = format.FrameBytes(); // 0 for an invalid format
    // A buffer longer than the frame is accepted and its tail ignored.
    if (!data || bytes == 0 || length < bytes)
        return false;
    const PixelFormatInfo& layout = format.Layout();
    const auto w = static_cast<std::size_t>(format.width);
    const auto h = static_cast<std::size_t>(format.height);
    // Filled locally, so the caller's planes change only on success; for packed YUY2 the chroma
    // pointers stay null and uvStride 0.
    FramePlanes p;
    p.y = data;
    p.yStride = static_cast<int>(layout.Stride(w, 0));
    if (layout.IsPlanar()) {
        // The offsets go by the table's plane numbers, not by memory order: YV12 stores V before
        // U, yet u still points at U.
        p.u = data + layout.PlaneOffset(w, h, layout.cbPlane);
        p.v = data + layout.PlaneOffset(w, h, layout.crPlane);
        p.uvStride = static_cast<int>(layout.Stride(w, layout.cbPlane));
    }
    *planes = p;
    return true;
}

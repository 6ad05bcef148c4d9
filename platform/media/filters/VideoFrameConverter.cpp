// Frame conversion through libyuv, with at most one pass through a scratch frame.
#include "platform/media/filters/VideoFrameConverter.h"

#include <libyuv.h>

#include <algorithm>
#include <cstring>

namespace {
struct Planar {
    std::uint8_t* y;
    std::uint8_t* u;
    std::uint8_t* v;
    int yStride;
    int cStride;
};

// The planes of an I420 or YV12 frame laid out as FrameBytes counts them.
Planar PlanesOf(std::uint8_t* frame, FrameLayout layout, int width, int height)
{
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    std::uint8_t* first = frame + static_cast<std::size_t>(width) * height;
    std::uint8_t* second = first + static_cast<std::size_t>(cw) * ch;
    if (layout == FrameLayout::YV12)
        return {frame, second, first, width, cw};
    return {frame, first, second, width, cw};
}

DWORD CompressionOf(FrameLayout layout)
{
    switch (layout) {
    case FrameLayout::YUY2: return FOURCC_YUY2;
    case FrameLayout::UYVY: return FOURCC_UYVY;
    case FrameLayout::NV12: return FOURCC_NV12;
    case FrameLayout::I420: return FOURCC_I420;
    case FrameLayout::YV12: return FOURCC_YV12;
    case FrameLayout::RGB24:
    case FrameLayout::RGB32: return BI_RGB;
    }
    return 0;
}

WORD BitsOf(FrameLayout layout)
{
    switch (layout) {
    case FrameLayout::RGB24: return 24;
    case FrameLayout::RGB32: return 32;
    case FrameLayout::YUY2:
    case FrameLayout::UYVY: return 16;
    default: return 12;
    }
}

int RgbStride(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// The RGB conversions below go a band of rows at a time through memory the caller keeps, since
// libyuv's whole-frame RGB to YUY2 and RGB24 to 4:2:0 conversions allocate rows on every call.
// Each band goes the same way as there; an even band keeps 4:2:0 chroma rows paired.
constexpr int kBandRows = 4;

// Bytes of one band: RGB32 rows, then 4:2:2 planes.
std::size_t RgbBandBytes(int width)
{
    const std::size_t cw = static_cast<std::size_t>(width + 1) / 2;
    return kBandRows * (static_cast<std::size_t>(width) * 5 + 2 * cw);
}

// Rows [row, row + rows) of the picture as RGB32 rows: the first one and the step to the next.
// RGB32 rows are the source's own (stepped backwards when bottom-up); RGB24 ones are converted
// into band. No first row when the conversion fails.
struct RgbRows {
    const std::uint8_t* first;
    int stride;
};
RgbRows RgbBand(const std::uint8_t* source, int bits, bool bottomUp, int w, int h, int row, int rows,
                std::uint8_t* band)
{
    const int sourceStride = RgbStride(w, bits);
    if (bits == 32) {
        if (!bottomUp)
            return {source + static_cast<std::size_t>(row) * sourceStride, sourceStride};
        return {source + static_cast<std::size_t>(h - 1 - row) * sourceStride, -sourceStride};
    }
    // Bottom-up, the band's rows end at source row h - 1 - row and are read last to first.
    const std::uint8_t* lowest = source + static_cast<std::size_t>(bottomUp ? h - row - rows : row) * sourceStride;
    if (libyuv::RGB24ToARGB(lowest, sourceStride, band, w * 4, w, bottomUp ? -rows : rows) != 0)
        return {nullptr, 0};
    return {band, w * 4};
}

bool RgbToYuy2(const std::uint8_t* source, int bits, bool bottomUp, int w, int h, std::uint8_t* scratch,
               std::uint8_t* target)
{
    const int cw = (w + 1) / 2;
    std::uint8_t* y = scratch + static_cast<std::size_t>(kBandRows) * w * 4;
    std::uint8_t* u = y + static_cast<std::size_t>(kBandRows) * w;
    std::uint8_t* v = u + static_cast<std::size_t>(kBandRows) * cw;
    for (int row = 0; row < h; row += kBandRows) {
        const int rows = std::min(kBandRows, h - row);
        const RgbRows argb = RgbBand(source, bits, bottomUp, w, h, row, rows, scratch);
        if (!argb.first || libyuv::ARGBToI422(argb.first, argb.stride, y, w, u, cw, v, cw, w, rows) != 0 ||
            libyuv::I422ToYUY2(y, w, u, cw, v, cw, target + static_cast<std::size_t>(row) * cw * 4, cw * 4, w,
                               rows) != 0)
            return false;
    }
    return true;
}

bool Rgb24ToPlanar(const std::uint8_t* source, bool bottomUp, int w, int h, std::uint8_t* scratch, const Planar& d)
{
    for (int row = 0; row < h; row += kBandRows) {
        const int rows = std::min(kBandRows, h - row);
        const RgbRows argb = RgbBand(source, 24, bottomUp, w, h, row, rows, scratch);
        std::uint8_t* y = d.y + static_cast<std::size_t>(row) * d.yStride;
        const std::size_t chromaOffset = static_cast<std::size_t>(row / 2) * d.cStride;
        if (!argb.first || libyuv::ARGBToI420(argb.first, argb.stride, y, d.yStride, d.u + chromaOffset, d.cStride,
                                              d.v + chromaOffset, d.cStride, w, rows) != 0)
            return false;
    }
    return true;
}
} // namespace

std::optional<FrameLayout> VideoFrameConverter::LayoutOf(const GUID& subtype)
{
    if (subtype == MEDIASUBTYPE_YUY2)
        return FrameLayout::YUY2;
    if (subtype == MEDIASUBTYPE_UYVY)
        return FrameLayout::UYVY;
    if (subtype == MEDIASUBTYPE_NV12)
        return FrameLayout::NV12;
    if (subtype == MEDIASUBTYPE_I420 || subtype == MEDIASUBTYPE_IYUV)
        return FrameLayout::I420;
    if (subtype == MEDIASUBTYPE_YV12)
        return FrameLayout::YV12;
    if (subtype == MEDIASUBTYPE_RGB24)
        return FrameLayout::RGB24;
    if (subtype == MEDIASUBTYPE_RGB32)
        return FrameLayout::RGB32;
    return std::nullopt;
}

bool VideoFrameConverter::IsTarget(FrameLayout layout)
{
    return layout == FrameLayout::YUY2 || layout == FrameLayout::I420 || layout == FrameLayout::YV12;
}

bool VideoFrameConverter::Prepare(FrameLayout from, FrameLayout to, int width, int height, bool sourceBottomUp)
{
    if (!IsTarget(to) || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    m_from = from;
    m_to = to;
    m_width = width;
    m_height = height;
    m_bottomUp = sourceBottomUp && (from == FrameLayout::RGB24 || from == FrameLayout::RGB32);
    m_sourceBytes = FrameBytes(CompressionOf(from), width, height, BitsOf(from));
    m_targetBytes = FrameBytes(CompressionOf(to), width, height, BitsOf(to));
    // Two-step conversions go through a 4:2:2 or 4:2:0 planar frame, or an RGB32 one; RGB24
    // to 4:2:0 and RGB to YUY2 go through bands of rows of it.
    const std::size_t cw = static_cast<std::size_t>(width + 1) / 2;
    const std::size_t planes422 = static_cast<std::size_t>(width) * height + 2 * cw * height;
    const std::size_t argb = static_cast<std::size_t>(width) * 4 * height;
    m_scratch.assign(std::max({planes422, argb, RgbBandBytes(width)}), 0);
    return m_sourceBytes > 0 && m_targetBytes > 0;
}

bool VideoFrameConverter::Convert(const std::uint8_t* source, std::size_t sourceBytes, std::uint8_t* target,
                                  std::size_t targetBytes)
{
    if (!source || !target || sourceBytes < m_sourceBytes || targetBytes < m_targetBytes)
        return false;
    const int w = m_width;
    const int h = m_height;
    const int cw = (w + 1) / 2;
    // libyuv reads a source of negative height bottom-up.
    const int sourceHeight = m_bottomUp ? -h : h;
    const std::uint8_t* nv12Chroma = source + static_cast<std::size_t>(w) * h;

    if (m_to == FrameLayout::I420 || m_to == FrameLayout::YV12) {
        const Planar d = PlanesOf(target, m_to, w, h);
        switch (m_from) {
        case FrameLayout::YUY2: return libyuv::YUY2ToI420(source, cw * 4, d.y, d.yStride, d.u, d.cStride, d.v, d.cStride, w, h) == 0;
        case FrameLayout::UYVY: return libyuv::UYVYToI420(source, cw * 4, d.y, d.yStride, d.u, d.cStride, d.v, d.cStride, w, h) == 0;
        case FrameLayout::NV12:
            return libyuv::NV12ToI420(source, w, nv12Chroma, cw * 2, d.y, d.yStride, d.u, d.cStride, d.v, d.cStride, w, h) == 0;
        case FrameLayout::I420:
        case FrameLayout::YV12: {
            const Planar s = PlanesOf(const_cast<std::uint8_t*>(source), m_from, w, h);
            return libyuv::I420Copy(s.y, s.yStride, s.u, s.cStride, s.v, s.cStride, d.y, d.yStride, d.u, d.cStride, d.v,
                                    d.cStride, w, h) == 0;
        }
        case FrameLayout::RGB24: return Rgb24ToPlanar(source, m_bottomUp, w, h, m_scratch.data(), d);
        case FrameLayout::RGB32:
            return libyuv::ARGBToI420(source, w * 4, d.y, d.yStride, d.u, d.cStride, d.v, d.cStride, w, sourceHeight) == 0;
        }
        return false;
    }

    // To YUY2.
    const int stride = cw * 4;
    std::uint8_t* sy = m_scratch.data();
    std::uint8_t* su = sy + static_cast<std::size_t>(w) * h;
    std::uint8_t* sv = su + static_cast<std::size_t>(cw) * h;
    switch (m_from) {
    case FrameLayout::YUY2:
        libyuv::CopyPlane(source, stride, target, stride, stride, h);
        return true;
    case FrameLayout::UYVY:
        // Through 4:2:2 planes, so no chroma line is lost.
        return libyuv::UYVYToI422(source, stride, sy, w, su, cw, sv, cw, w, h) == 0 &&
               libyuv::I422ToYUY2(sy, w, su, cw, sv, cw, target, stride, w, h) == 0;
    case FrameLayout::NV12:
        return libyuv::NV12ToI420(source, w, nv12Chroma, cw * 2, sy, w, su, cw, sv, cw, w, h) == 0 &&
               libyuv::I420ToYUY2(sy, w, su, cw, sv, cw, target, stride, w, h) == 0;
    case FrameLayout::I420:
    case FrameLayout::YV12: {
        const Planar s = PlanesOf(const_cast<std::uint8_t*>(source), m_from, w, h);
        return libyuv::I420ToYUY2(s.y, s.yStride, s.u, s.cStride, s.v, s.cStride, target, stride, w, h) == 0;
    }
    case FrameLayout::RGB24: return RgbToYuy2(source, 24, m_bottomUp, w, h, m_scratch.data(), target);
    case FrameLayout::RGB32: return RgbToYuy2(source, 32, m_bottomUp, w, h, m_scratch.data(), target);
    }
    return false;
}

// Frame conversion through libyuv, with at most one pass through a scratch frame.
#include "platform/media/filters/VideoFrameConverter.h"

#include <libyuv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {
// Each layout's entry in the pixel-format table, in the order of FrameLayout.
constexpr std::array<std::pair<FrameLayout, PixelFormat>, 7> kFormats{{
    {FrameLayout::YUY2, PixelFormat::YUY2},
    {FrameLayout::UYVY, PixelFormat::UYVY},
    {FrameLayout::NV12, PixelFormat::NV12},
    {FrameLayout::I420, PixelFormat::I420},
    {FrameLayout::YV12, PixelFormat::YV12},
    {FrameLayout::RGB24, PixelFormat::RGB24},
    {FrameLayout::RGB32, PixelFormat::RGB32},
}};
static_assert([] {
    for (std::size_t i = 0; i < kFormats.size(); ++i)
        if (static_cast<std::size_t>(kFormats[i].first) != i)
            return false;
    return true;
}());

// The RGB conversions below go a band of rows at a time through memory the converter keeps, since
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
RgbRows RgbBand(const std::uint8_t* source, int sourceStride, int bits, bool bottomUp, int w, int h, int row, int rows,
                std::uint8_t* band)
{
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

bool RgbToYuy2(const std::uint8_t* source, int sourceStride, int bits, bool bottomUp, int w, int h,
               std::uint8_t* scratch, std::uint8_t* target, int targetStride)
{
    const int cw = (w + 1) / 2;
    std::uint8_t* y = scratch + static_cast<std::size_t>(kBandRows) * w * 4;
    std::uint8_t* u = y + static_cast<std::size_t>(kBandRows) * w;
    std::uint8_t* v = u + static_cast<std::size_t>(kBandRows) * cw;
    for (int row = 0; row < h; row += kBandRows) {
        const int rows = std::min(kBandRows, h - row);
        const RgbRows argb = RgbBand(source, sourceStride, bits, bottomUp, w, h, row, rows, scratch);
        if (!argb.first || libyuv::ARGBToI422(argb.first, argb.stride, y, w, u, cw, v, cw, w, rows) != 0 ||
            libyuv::I422ToYUY2(y, w, u, cw, v, cw, target + static_cast<std::size_t>(row) * targetStride, targetStride,
                               w, rows) != 0)
            return false;
    }
    return true;
}

bool Rgb24ToPlanar(const std::uint8_t* source, int sourceStride, bool bottomUp, int w, int h, std::uint8_t* scratch,
                   std::uint8_t* y, int yStride, std::uint8_t* u, std::uint8_t* v, int cStride)
{
    for (int row = 0; row < h; row += kBandRows) {
        const int rows = std::min(kBandRows, h - row);
        const RgbRows argb = RgbBand(source, sourceStride, 24, bottomUp, w, h, row, rows, scratch);
        const std::size_t chromaOffset = static_cast<std::size_t>(row / 2) * cStride;
        if (!argb.first ||
            libyuv::ARGBToI420(argb.first, argb.stride, y + static_cast<std::size_t>(row) * yStride, yStride,
                               u + chromaOffset, cStride, v + chromaOffset, cStride, w, rows) != 0)
            return false;
    }
    return true;
}
} // namespace

VideoFrameConverter::Planes VideoFrameConverter::PlanesOf(const PixelFormatInfo& layout, int width, int height)
{
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    Planes planes;
    planes.yStride = static_cast<int>(layout.Stride(w, 0));
    if (layout.cbPlane != PixelFormatInfo::kNoPlane) {
        planes.u = layout.PlaneOffset(w, h, layout.cbPlane);
        planes.v = layout.PlaneOffset(w, h, layout.crPlane);
        planes.cStride = static_cast<int>(layout.Stride(w, layout.cbPlane));
    }
    return planes;
}

const PixelFormatInfo& VideoFrameConverter::InfoOf(FrameLayout layout)
{
    return PixelFormatInfo::Of(kFormats[static_cast<std::size_t>(layout)].second);
}

std::optional<FrameLayout> VideoFrameConverter::LayoutOf(const GUID& subtype)
{
    const PixelFormatInfo* info = PixelFormatInfo::FromSubtype(subtype);
    if (!info)
        return std::nullopt;
    for (const auto& [layout, format] : kFormats)
        if (format == info->format)
            return layout;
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
    m_bottomUp = sourceBottomUp && InfoOf(from).bitmap;
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    m_sourceBytes = InfoOf(from).FrameBytes(w, h);
    m_targetBytes = InfoOf(to).FrameBytes(w, h);
    m_sourcePlanes = PlanesOf(InfoOf(from), width, height);
    m_targetPlanes = PlanesOf(InfoOf(to), width, height);
    // Two-step conversions go through a 4:2:2 planar frame (a 4:2:0 one fits in it); RGB24 to
    // 4:2:0 and RGB to YUY2 through bands of RGB32 and 4:2:2 rows.
    const PixelFormatInfo& planar422 = PixelFormatInfo::Of(PixelFormat::I422);
    m_scratch.assign(std::max(planar422.FrameBytes(w, h), RgbBandBytes(width)), 0);
    m_scratchPlanes = PlanesOf(planar422, width, height);
    return m_sourceBytes > 0 && m_targetBytes > 0;
}

bool VideoFrameConverter::Convert(const std::uint8_t* source, std::size_t sourceBytes, std::uint8_t* target,
                                  std::size_t targetBytes)
{
    if (!source || !target || sourceBytes < m_sourceBytes || targetBytes < m_targetBytes)
        return false;
    const int w = m_width;
    const int h = m_height;
    // libyuv reads a source of negative height bottom-up.
    const int sourceHeight = m_bottomUp ? -h : h;
    const Planes& in = m_sourcePlanes;
    const std::uint8_t* sy = source + in.y;
    const std::uint8_t* su = source + in.u;
    const std::uint8_t* sv = source + in.v;

    if (m_to == FrameLayout::I420 || m_to == FrameLayout::YV12) {
        const Planes& out = m_targetPlanes;
        std::uint8_t* dy = target + out.y;
        std::uint8_t* du = target + out.u;
        std::uint8_t* dv = target + out.v;
        switch (m_from) {
        case FrameLayout::YUY2:
            return libyuv::YUY2ToI420(sy, in.yStride, dy, out.yStride, du, out.cStride, dv, out.cStride, w, h) == 0;
        case FrameLayout::UYVY:
            return libyuv::UYVYToI420(sy, in.yStride, dy, out.yStride, du, out.cStride, dv, out.cStride, w, h) == 0;
        case FrameLayout::NV12:
            return libyuv::NV12ToI420(sy, in.yStride, su, in.cStride, dy, out.yStride, du, out.cStride, dv, out.cStride,
                                      w, h) == 0;
        case FrameLayout::I420:
        case FrameLayout::YV12:
            return libyuv::I420Copy(sy, in.yStride, su, in.cStride, sv, in.cStride, dy, out.yStride, du, out.cStride,
                                    dv, out.cStride, w, h) == 0;
        case FrameLayout::RGB24:
            return Rgb24ToPlanar(sy, in.yStride, m_bottomUp, w, h, m_scratch.data(), dy, out.yStride, du, dv,
                                 out.cStride);
        case FrameLayout::RGB32:
            return libyuv::ARGBToI420(sy, in.yStride, dy, out.yStride, du, out.cStride, dv, out.cStride, w,
                                      sourceHeight) == 0;
        }
        return false;
    }

    // To YUY2, two-step conversions through the scratch frame.
    const int stride = m_targetPlanes.yStride;
    const Planes& mid = m_scratchPlanes;
    std::uint8_t* my = m_scratch.data() + mid.y;
    std::uint8_t* mu = m_scratch.data() + mid.u;
    std::uint8_t* mv = m_scratch.data() + mid.v;
    switch (m_from) {
    case FrameLayout::YUY2:
        libyuv::CopyPlane(sy, in.yStride, target, stride, stride, h);
        return true;
    case FrameLayout::UYVY:
        // Through 4:2:2 planes, so no chroma line is lost.
        return libyuv::UYVYToI422(sy, in.yStride, my, mid.yStride, mu, mid.cStride, mv, mid.cStride, w, h) == 0 &&
               libyuv::I422ToYUY2(my, mid.yStride, mu, mid.cStride, mv, mid.cStride, target, stride, w, h) == 0;
    case FrameLayout::NV12:
        return libyuv::NV12ToI420(sy, in.yStride, su, in.cStride, my, mid.yStride, mu, mid.cStride, mv, mid.cStride, w,
                                  h) == 0 &&
               libyuv::I420ToYUY2(my, mid.yStride, mu, mid.cStride, mv, mid.cStride, target, stride, w, h) == 0;
    case FrameLayout::I420:
    case FrameLayout::YV12:
        return libyuv::I420ToYUY2(sy, in.yStride, su, in.cStride, sv, in.cStride, target, stride, w, h) == 0;
    case FrameLayout::RGB24:
        return RgbToYuy2(sy, in.yStride, 24, m_bottomUp, w, h, m_scratch.data(), target, stride);
    case FrameLayout::RGB32:
        return RgbToYuy2(sy, in.yStride, 32, m_bottomUp, w, h, m_scratch.data(), target, stride);
    }
    return false;
}

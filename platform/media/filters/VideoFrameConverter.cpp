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

int StrideOf(const PixelFormatInfo& info, int width, std::size_t plane)
{
    return static_cast<int>(info.Stride(static_cast<std::size_t>(width), plane));
}

struct Planar {
    std::uint8_t* y;
    std::uint8_t* u;
    std::uint8_t* v;
    int yStride;
    int cStride;
};

// The planes of a planar YUV frame (4:2:0 or 4:2:2) as the pixel-format table lays them out.
Planar PlanesOf(std::uint8_t* frame, const PixelFormatInfo& info, int width, int height)
{
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    return {frame, frame + info.PlaneOffset(w, h, info.cbPlane), frame + info.PlaneOffset(w, h, info.crPlane),
            StrideOf(info, width, 0), StrideOf(info, width, info.cbPlane)};
}
} // namespace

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
    // Two-step conversions go through a 4:2:2 planar frame (a 4:2:0 one fits in it), or an RGB32 one.
    m_scratch.assign(std::max(PixelFormatInfo::Of(PixelFormat::I422).FrameBytes(w, h),
                              PixelFormatInfo::Of(PixelFormat::RGB32).FrameBytes(w, h)),
                     0);
    return m_sourceBytes > 0 && m_targetBytes > 0;
}

bool VideoFrameConverter::Convert(const std::uint8_t* source, std::size_t sourceBytes, std::uint8_t* target,
                                  std::size_t targetBytes)
{
    if (!source || !target || sourceBytes < m_sourceBytes || targetBytes < m_targetBytes)
        return false;
    const int w = m_width;
    const int h = m_height;
    const PixelFormatInfo& from = InfoOf(m_from);
    const int sourceStride = StrideOf(from, w, 0);
    // libyuv reads a source of negative height bottom-up.
    const int sourceHeight = m_bottomUp ? -h : h;
    // NV12's interleaved chroma plane.
    const std::uint8_t* nv12Chroma =
        source + from.PlaneOffset(static_cast<std::size_t>(w), static_cast<std::size_t>(h), 1);
    const int nv12ChromaStride = StrideOf(from, w, 1);

    if (m_to == FrameLayout::I420 || m_to == FrameLayout::YV12) {
        const Planar d = PlanesOf(target, InfoOf(m_to), w, h);
        switch (m_from) {
        case FrameLayout::YUY2:
            return libyuv::YUY2ToI420(source, sourceStride, d.y, d.yStride, d.u, d.cStride, d.v, d.cStride, w, h) == 0;
        case FrameLayout::UYVY:
            return libyuv::UYVYToI420(source, sourceStride, d.y, d.yStride, d.u, d.cStride, d.v, d.cStride, w, h) == 0;
        case FrameLayout::NV12:
            return libyuv::NV12ToI420(source, sourceStride, nv12Chroma, nv12ChromaStride, d.y, d.yStride, d.u,
                                      d.cStride, d.v, d.cStride, w, h) == 0;
        case FrameLayout::I420:
        case FrameLayout::YV12: {
            const Planar s = PlanesOf(const_cast<std::uint8_t*>(source), from, w, h);
            return libyuv::I420Copy(s.y, s.yStride, s.u, s.cStride, s.v, s.cStride, d.y, d.yStride, d.u, d.cStride, d.v,
                                    d.cStride, w, h) == 0;
        }
        case FrameLayout::RGB24:
            return libyuv::RGB24ToI420(source, sourceStride, d.y, d.yStride, d.u, d.cStride, d.v, d.cStride, w,
                                       sourceHeight) == 0;
        case FrameLayout::RGB32:
            return libyuv::ARGBToI420(source, sourceStride, d.y, d.yStride, d.u, d.cStride, d.v, d.cStride, w,
                                      sourceHeight) == 0;
        }
        return false;
    }

    // To YUY2, two-step conversions through planar 4:2:2 (or 4:2:0) or RGB32 scratch.
    const int stride = StrideOf(InfoOf(FrameLayout::YUY2), w, 0);
    const Planar sp = PlanesOf(m_scratch.data(), PixelFormatInfo::Of(PixelFormat::I422), w, h);
    std::uint8_t* argb = m_scratch.data();
    const int argbStride = StrideOf(PixelFormatInfo::Of(PixelFormat::RGB32), w, 0);
    switch (m_from) {
    case FrameLayout::YUY2:
        libyuv::CopyPlane(source, sourceStride, target, stride, stride, h);
        return true;
    case FrameLayout::UYVY:
        // Through 4:2:2 planes, so no chroma line is lost.
        return libyuv::UYVYToI422(source, sourceStride, sp.y, sp.yStride, sp.u, sp.cStride, sp.v, sp.cStride, w, h) ==
                   0 &&
               libyuv::I422ToYUY2(sp.y, sp.yStride, sp.u, sp.cStride, sp.v, sp.cStride, target, stride, w, h) == 0;
    case FrameLayout::NV12:
        return libyuv::NV12ToI420(source, sourceStride, nv12Chroma, nv12ChromaStride, sp.y, sp.yStride, sp.u,
                                  sp.cStride, sp.v, sp.cStride, w, h) == 0 &&
               libyuv::I420ToYUY2(sp.y, sp.yStride, sp.u, sp.cStride, sp.v, sp.cStride, target, stride, w, h) == 0;
    case FrameLayout::I420:
    case FrameLayout::YV12: {
        const Planar s = PlanesOf(const_cast<std::uint8_t*>(source), from, w, h);
        return libyuv::I420ToYUY2(s.y, s.yStride, s.u, s.cStride, s.v, s.cStride, target, stride, w, h) == 0;
    }
    case FrameLayout::RGB24:
        return libyuv::RGB24ToARGB(source, sourceStride, argb, argbStride, w, sourceHeight) == 0 &&
               libyuv::ARGBToYUY2(argb, argbStride, target, stride, w, h) == 0;
    case FrameLayout::RGB32: return libyuv::ARGBToYUY2(source, sourceStride, target, stride, w, sourceHeight) == 0;
    }
    return false;
}

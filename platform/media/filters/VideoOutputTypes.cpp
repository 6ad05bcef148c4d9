// Output types of the converters.
#include "platform/media/filters/VideoOutputTypes.h"

#include <array>
#include <cstdlib>

namespace {
// Turns a converter's input picture into the output types offered for it, and judges a proposed
// output type against the same input. The order of the rows below is the order of the offer, and
// Get builds a type from a row only when asked. Matches goes by layout and size rather than by
// row, and nothing is kept between calls.
struct Target {
    GUID subtype;
    DWORD compression;
    FrameLayout layout;
};
constexpr std::array<Target, 4> kTargets{{
    {MEDIASUBTYPE_YUY2, FOURCC_YUY2, FrameLayout::YUY2},
    {MEDIASUBTYPE_I420, FOURCC_I420, FrameLayout::I420},
    {MEDIASUBTYPE_IYUV, FOURCC_IYUV, FrameLayout::I420},
    {MEDIASUBTYPE_YV12, FOURCC_YV12, FrameLayout::YV12},
}};
} // namespace

const VIDEOINFOHEADER* VideoOutputTypes::PictureOf(const MediaType& in)
{
    const VIDEOINFOHEADER* vih = VideoInfoOf(in.get());
    if (!(in->majortype == MEDIATYPE_Video) || !vih || vih->bmiHeader.biWidth <= 0 ||
        !HasRowCount(vih->bmiHeader.biHeight))
        return nullptr;
    return vih;
}

HRESULT VideoOutputTypes::Get(const VIDEOINFOHEADER& in, int position, std::optional<FrameLayout> skip, MediaType* out)
{
    if (!out)
        return E_POINTER;
    if (position < 0)
        return E_INVALIDARG;
    int index = 0;
    // Only rows that are not skipped count towards position. With skip set to I420 both the I420
    // and IYUV rows drop out, so position 1 gives YV12 and position 2 ends the list.
    for (const Target& target : kTargets) {
        if (skip && *skip == target.layout)
            continue;
        if (index++ == position) {
            *out = MediaType::Video(target.subtype, target.compression, target.layout == FrameLayout::YUY2 ? 16 : 12,
                                    in.bmiHeader.biWidth, std::abs(in.bmiHeader.biHeight), in.AvgTimePerFrame);
            return out->IsValid() ? S_OK : E_OUTOFMEMORY;
        }
    }
    return VFW_S_NO_MORE_ITEMS;
}

HRESULT VideoOutputTypes::Get(const MediaType& in, int position, std::optional<FrameLayout> skip, MediaType* out)
{
    const VIDEOINFOHEADER* vih = VideoInfoOf(in.get());
    return vih ? Get(*vih, position, skip, out) : VFW_S_NO_MORE_ITEMS;
}

bool VideoOutputTypes::Matches(const VIDEOINFOHEADER& in, const AM_MEDIA_TYPE& out)
{
    const VIDEOINFOHEADER* vih = VideoInfoOf(out);
    if (!(out.majortype == MEDIATYPE_Video) || !vih)
        return false;
    const auto layout = VideoFrameConverter::LayoutOf(out.subtype);
    // Heights are compared without their sign, so an input of -480 rows matches an output of 480.
    return layout && VideoFrameConverter::IsTarget(*layout) && vih->bmiHeader.biWidth == in.bmiHeader.biWidth &&
           std::abs(vih->bmiHeader.biHeight) == std::abs(in.bmiHeader.biHeight);
}

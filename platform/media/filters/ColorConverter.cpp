// The colour converter filter.
#include "platform/media/filters/ColorConverter.h"

#include <cstdlib>

#include "platform/base/DebugOutput.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/filters/VideoOutputTypes.h"
#include "platform/media/graph/ConverterRegistry.h"

// Converts frames between uncompressed layouts, with VideoFrameConverter doing the pixel work and
// VideoOutputTypes supplying the output rules. CheckInputType, CheckTransform and GetOutputType
// settle a connection and change no state. SetTypes then prepares m_converter for the agreed pair
// of types, and Transform relies on that preparation for each sample.
CColorConverter::CColorConverter() : CTransformFilter(L"Color Converter", CLSID_ColorConverter) {}

HRESULT CColorConverter::CheckInputType(const MediaType& in)
{
    const bool taken = VideoOutputTypes::PictureOf(in) && VideoFrameConverter::LayoutOf(in->subtype);
    return taken ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CColorConverter::CheckTransform(const MediaType& in, const MediaType& out)
{
    // This test must come first: the next one dereferences VideoInfoOf(in) without a null check.
    if (CheckInputType(in) != S_OK)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // Layouts are compared, not subtypes, so two subtypes that name the same layout do not count
    // as a conversion.
    if (!VideoOutputTypes::Matches(*VideoInfoOf(in.get()), out.get()) ||
        VideoFrameConverter::LayoutOf(out->subtype) == VideoFrameConverter::LayoutOf(in->subtype))
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT CColorConverter::GetOutputType(const MediaType& in, int position, MediaType* out)
{
    return VideoOutputTypes::Get(in, position, VideoFrameConverter::LayoutOf(in->subtype), out);
}

HRESULT CColorConverter::SetTypes(const MediaType& in, const MediaType& out)
{
    const VIDEOINFOHEADER* vih = VideoInfoOf(in.get());
    const auto from = VideoFrameConverter::LayoutOf(in->subtype);
    const auto to = VideoFrameConverter::LayoutOf(out->subtype);
    // The sign of biHeight gives the row order and its magnitude the row count: 480 passes 480
    // rows and true, -480 passes 480 rows and false.
    if (!vih || !from || !to ||
        !m_converter.Prepare(*from, *to, vih->bmiHeader.biWidth, std::abs(vih->bmiHeader.biHeight),
                             vih->bmiHeader.biHeight > 0))
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT CColorConverter::Transform(IMediaSample* in, IMediaSample* out)
{
    BYTE* source = nullptr;
    BYTE* target = nullptr;
    in->GetPointer(&source);
    out->GetPointer(&target);
    // The source is measured by the data it holds, the target by its capacity, since its data
    // length is set only after a successful conversion.
    if (!m_converter.Convert(source, static_cast<std::size_t>(in->GetActualDataLength()), target,
                             static_cast<std::size_t>(out->GetSize()))) {
        OutputDebugString("Color converter: dropped a frame shorter than its format\n");
        // S_FALSE is a success code, so a dropped frame is not reported as a stream error.
        return S_FALSE;
    }
    out->SetActualDataLength(static_cast<LONG>(m_converter.TargetBytes()));
    return S_OK;
}

void RegisterColorConverter()
{
    class_registry::Register(CLSID_ColorConverter, class_registry::FactoryOf<CColorConverter>());
    RegisterConverter(CLSID_ColorConverter);
}

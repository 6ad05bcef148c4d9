// The MJPEG decoder filter: each sample decoded into the output layout, damaged ones dropped.
#include "platform/media/filters/MjpegDecoder.h"

#include <cstdio>
#include <cstdlib>

#include "platform/base/DebugOutput.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/filters/VideoOutputTypes.h"
#include "platform/media/graph/ConverterRegistry.h"

// Turns each Motion JPEG sample into one uncompressed frame, independently of the samples around
// it. SetTypes must prepare m_jpeg for the agreed size and layout before Transform decodes with
// it. Transform, Dropped and SetTypes share m_dropping, which marks a run of failed frames and
// limits the debug output to its first.
CMjpegDecoder::CMjpegDecoder() : CTransformFilter(L"MJPEG Decompressor", CLSID_MjpegDecoder) {}

CMjpegDecoder::~CMjpegDecoder() = default;

void CMjpegDecoder::Dropped(const char* why)
{
    if (m_dropping)
        return;
    m_dropping = true;
    char line[256];
    std::snprintf(line, sizeof line, "MJPEG decoder: dropping frames (%s)\n", why);
    OutputDebugString(line);
}

HRESULT CMjpegDecoder::CheckInputType(const MediaType& in)
{
    return in->subtype == MEDIASUBTYPE_MJPG && VideoOutputTypes::PictureOf(in) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CMjpegDecoder::CheckTransform(const MediaType& in, const MediaType& out)
{
    // CheckInputType goes first because VideoInfoOf(in) is dereferenced in the second test.
    if (CheckInputType(in) != S_OK || !VideoOutputTypes::Matches(*VideoInfoOf(in.get()), out.get()))
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT CMjpegDecoder::GetOutputType(const MediaType& in, int position, MediaType* out)
{
    // The input is compressed and has no layout of its own, so none is left out of the output
    // list.
    return VideoOutputTypes::Get(in, position, std::nullopt, out);
}

HRESULT CMjpegDecoder::SetTypes(const MediaType& in, const MediaType& out)
{
    const VIDEOINFOHEADER* vih = VideoInfoOf(in.get());
    const auto to = VideoFrameConverter::LayoutOf(out->subtype);
    // Only the number of rows matters to the decoder, so the sign of biHeight is dropped: -480
    // prepares 480 rows.
    if (!vih || !to || !m_jpeg.Prepare(vih->bmiHeader.biWidth, std::abs(vih->bmiHeader.biHeight), *to))
        return VFW_E_TYPE_NOT_ACCEPTED;
    // A new format starts a new run, so its first dropped frame is reported again.
    m_dropping = false;
    return S_OK;
}

HRESULT CMjpegDecoder::Transform(IMediaSample* in, IMediaSample* out)
{
    BYTE* source = nullptr;
    BYTE* target = nullptr;
    in->GetPointer(&source);
    out->GetPointer(&target);
    const LONG length = in->GetActualDataLength();
    const char* why = "empty sample";
    // The length is tested before the cast, which would turn a negative value into a huge size.
    // When Decode is not reached, why keeps its initial text.
    if (!source || length <= 0 || !target ||
        !m_jpeg.Decode(source, static_cast<std::size_t>(length), target, static_cast<std::size_t>(out->GetSize()),
                       &why)) {
        Dropped(why);
        return S_FALSE;
    }
    // A good frame ends the run: bad, bad, good, bad writes two lines.
    m_dropping = false;
    out->SetActualDataLength(static_cast<LONG>(m_jpeg.TargetBytes()));
    return S_OK;
}

void RegisterMjpegDecoder()
{
    class_registry::Register(CLSID_MjpegDecoder, class_registry::FactoryOf<CMjpegDecoder>());
    RegisterConverter(CLSID_MjpegDecoder);
}

// The MJPEG decoder filter: libjpeg-turbo into BGRX, then libyuv into the output layout.
#include "platform/media/filters/MjpegDecoder.h"

#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>

#include "platform/base/DebugOutput.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/filters/VideoOutputTypes.h"
#include "platform/media/graph/ConverterRegistry.h"

struct CMjpegDecoder::Decompressor {
    tjhandle handle = tjInitDecompress();
    ~Decompressor()
    {
        if (handle)
            tjDestroy(handle);
    }
};

namespace {
void Dropped(const char* why)
{
    char line[256];
    std::snprintf(line, sizeof line, "MJPEG decoder: dropped a frame (%s)\n", why);
    OutputDebugString(line);
}
} // namespace

CMjpegDecoder::CMjpegDecoder()
    : CTransformFilter(L"MJPEG Decompressor", CLSID_MjpegDecoder), m_jpeg(std::make_unique<Decompressor>())
{
}

CMjpegDecoder::~CMjpegDecoder() = default;

HRESULT CMjpegDecoder::CheckInputType(const MediaType& in)
{
    const VIDEOINFOHEADER* vih = VideoInfoOf(in.get());
    if (!(in->majortype == MEDIATYPE_Video) || !(in->subtype == MEDIASUBTYPE_MJPG) || !vih ||
        vih->bmiHeader.biWidth <= 0 || !HasRowCount(vih->bmiHeader.biHeight))
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT CMjpegDecoder::CheckTransform(const MediaType& in, const MediaType& out)
{
    if (CheckInputType(in) != S_OK || !VideoOutputTypes::Matches(*VideoInfoOf(in.get()), out.get()))
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT CMjpegDecoder::GetOutputType(const MediaType& in, int position, MediaType* out)
{
    const VIDEOINFOHEADER* vih = VideoInfoOf(in.get());
    if (!vih)
        return VFW_S_NO_MORE_ITEMS;
    return VideoOutputTypes::Get(*vih, position, std::nullopt, out);
}

HRESULT CMjpegDecoder::SetTypes(const MediaType& in, const MediaType& out)
{
    const VIDEOINFOHEADER* vih = VideoInfoOf(in.get());
    const auto to = VideoFrameConverter::LayoutOf(out->subtype);
    if (!m_jpeg->handle || !vih || !to)
        return VFW_E_TYPE_NOT_ACCEPTED;
    m_width = vih->bmiHeader.biWidth;
    m_height = std::abs(vih->bmiHeader.biHeight);
    if (!m_converter.Prepare(FrameLayout::RGB32, *to, m_width, m_height, false))
        return VFW_E_TYPE_NOT_ACCEPTED;
    m_decoded.assign(static_cast<std::size_t>(m_width) * 4 * m_height, 0);
    return S_OK;
}

HRESULT CMjpegDecoder::Transform(IMediaSample* in, IMediaSample* out)
{
    BYTE* source = nullptr;
    BYTE* target = nullptr;
    in->GetPointer(&source);
    out->GetPointer(&target);
    const LONG length = in->GetActualDataLength();
    if (!source || length <= 0) {
        Dropped("empty sample");
        return S_FALSE;
    }
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(m_jpeg->handle, source, static_cast<unsigned long>(length), &width, &height, &subsampling,
                            &colorspace) != 0) {
        Dropped(tjGetErrorStr2(m_jpeg->handle));
        return S_FALSE;
    }
    if (width != m_width || height != m_height) {
        Dropped("its size is not the stream's");
        return S_FALSE;
    }
    // Warnings (a few bytes of junk, a truncated scan) still give a picture worth showing.
    if (tjDecompress2(m_jpeg->handle, source, static_cast<unsigned long>(length), m_decoded.data(), m_width,
                      m_width * 4, m_height, TJPF_BGRX, 0) != 0 &&
        tjGetErrorCode(m_jpeg->handle) != TJERR_WARNING) {
        Dropped(tjGetErrorStr2(m_jpeg->handle));
        return S_FALSE;
    }
    if (!m_converter.Convert(m_decoded.data(), m_decoded.size(), target, static_cast<std::size_t>(out->GetSize()))) {
        Dropped("the output buffer is too small");
        return S_FALSE;
    }
    out->SetActualDataLength(static_cast<LONG>(m_converter.TargetBytes()));
    return S_OK;
}

void RegisterMjpegDecoder()
{
    class_registry::Register(CLSID_MjpegDecoder, class_registry::FactoryOf<CMjpegDecoder>());
    RegisterConverter(CLSID_MjpegDecoder);
}

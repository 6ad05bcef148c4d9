// The video renderers' input pin.
#include "platform/media/render/VideoRendererInputPin.h"

#include "platform/media/render/VideoRenderer.h"

// Sits between the upstream filter and the renderer: it vets offered types, passes the agreed
// format to OnFormat and forwards samples, end of stream and flushes. For samples and end of
// stream the base class goes first and its result decides whether the renderer is told. The
// renderer owns this pin and destroys it in its own destructor, so the plain back pointer stays
// valid.
VideoRendererInputPin::VideoRendererInputPin(VideoRenderer* renderer, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin(L"Video renderer input", renderer, lock, phr, L"Input"), m_renderer(renderer)
{
}

HRESULT VideoRendererInputPin::CheckMediaType(const MediaType* type)
{
    VideoFormat format;
    if (!type || !VideoFormat::FromMediaType(type->get(), &format))
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT VideoRendererInputPin::SetMediaType(const MediaType* type)
{
    const HRESULT hr = CBaseInputPin::SetMediaType(type);
    if (FAILED(hr))
        return hr;
    VideoFormat format;
    if (!VideoFormat::FromMediaType(type->get(), &format))
        return VFW_E_TYPE_NOT_ACCEPTED;
    m_renderer->OnFormat(format);
    return S_OK;
}

HRESULT VideoRendererInputPin::Receive(IMediaSample* sample)
{
    const HRESULT hr = CBaseInputPin::Receive(sample);
    // S_FALSE is a success code but must stop here too; a SUCCEEDED test would let such a sample
    // through.
    if (hr != S_OK)
        return hr;
    return m_renderer->OnSample(sample);
}

HRESULT VideoRendererInputPin::EndOfStream()
{
    const HRESULT hr = CBaseInputPin::EndOfStream();
    if (hr == S_OK)
        m_renderer->OnEndOfStream();
    return hr;
}

HRESULT VideoRendererInputPin::BeginFlush()
{
    // The scheduler is told first, because the streaming thread may be waiting in it for a
    // sample's time.
    m_renderer->Scheduler().BeginFlush();
    return CBaseInputPin::BeginFlush();
}

HRESULT VideoRendererInputPin::EndFlush()
{
    m_renderer->Scheduler().EndFlush();
    return CBaseInputPin::EndFlush();
}

// The transform filter's input pin.
#include "platform/media/filters/TransformInputPin.h"

#include "platform/media/filters/TransformFilter.h"
#include "platform/media/filters/TransformOutputPin.h"

// Relays the upstream pin's calls into the transform filter: type checks and samples go to the
// filter, while end of stream, flushes and new segments go directly to its output pin, or end with
// S_OK when that pin is unconnected.
CTransformInputPin::CTransformInputPin(CTransformFilter* filter, CCritSec* lock)
    : CBaseInputPin(L"Transform Input", filter, lock, nullptr, L"Input"), m_transform(filter)
{
}

HRESULT CTransformInputPin::CheckMediaType(const MediaType* type)
{
    if (!type)
        return E_POINTER;
    return m_transform->CheckInputType(*type);
}

HRESULT CTransformInputPin::Receive(IMediaSample* sample)
{
    const HRESULT hr = CBaseInputPin::Receive(sample);
    // Only S_OK goes on: S_FALSE, though a success code, is returned upstream and the sample is
    // not converted.
    if (hr != S_OK)
        return hr;
    return m_transform->Receive(sample);
}

HRESULT CTransformInputPin::EndOfStream()
{
    const HRESULT hr = CBaseInputPin::EndOfStream();
    if (hr != S_OK)
        return hr;
    CTransformOutputPin& out = m_transform->Output();
    return out.IsConnected() ? out.DeliverEndOfStream() : S_OK;
}

HRESULT CTransformInputPin::BeginFlush()
{
    // The base result is ignored, so a connected output gets the flush in any case.
    CBaseInputPin::BeginFlush();
    CTransformOutputPin& out = m_transform->Output();
    return out.IsConnected() ? out.DeliverBeginFlush() : S_OK;
}

HRESULT CTransformInputPin::EndFlush()
{
    CBaseInputPin::EndFlush();
    CTransformOutputPin& out = m_transform->Output();
    return out.IsConnected() ? out.DeliverEndFlush() : S_OK;
}

HRESULT CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    CTransformOutputPin& out = m_transform->Output();
    return out.IsConnected() ? out.DeliverNewSegment(start, stop, rate) : S_OK;
}

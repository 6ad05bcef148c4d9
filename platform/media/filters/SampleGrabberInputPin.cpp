// CSampleGrabberInputPin: the Sample Grabber's input, which takes any type the filter allows.
#include "platform/media/filters/SampleGrabberInputPin.h"

#include "platform/media/filters/SampleGrabberFilter.h"

// Carries the upstream stream into the grabber filter: the filter judges the types and handles the
// samples, while end of stream and flushes go straight to its output pin. Samples and end of
// stream first pass through the base class and go on only when it gives S_OK. With the output
// unconnected, end of stream and flushes stop here with S_OK.
CSampleGrabberInputPin::CSampleGrabberInputPin(CSampleGrabberFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin(L"Sample Grabber input", filter, lock, phr, L"Input"), m_grabber(filter)
{
}

HRESULT CSampleGrabberInputPin::CheckMediaType(const MediaType* type)
{
    if (!type)
        return E_POINTER;
    return m_grabber->Accepts(type->get()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CSampleGrabberInputPin::Receive(IMediaSample* sample)
{
    const HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK)
        return hr;
    return m_grabber->Receive(sample);
}

HRESULT CSampleGrabberInputPin::EndOfStream()
{
    const HRESULT hr = CBaseInputPin::EndOfStream();
    if (hr != S_OK)
        return hr;
    CSampleGrabberOutputPin& out = m_grabber->Output();
    return out.IsConnected() ? out.DeliverEndOfStream() : S_OK;
}

HRESULT CSampleGrabberInputPin::BeginFlush()
{
    // The base result is dropped, unlike in EndOfStream, so a connected output gets the flush
    // whatever the base class returns.
    CBaseInputPin::BeginFlush();
    CSampleGrabberOutputPin& out = m_grabber->Output();
    return out.IsConnected() ? out.DeliverBeginFlush() : S_OK;
}

HRESULT CSampleGrabberInputPin::EndFlush()
{
    CBaseInputPin::EndFlush();
    CSampleGrabberOutputPin& out = m_grabber->Output();
    return out.IsConnected() ? out.DeliverEndFlush() : S_OK;
}

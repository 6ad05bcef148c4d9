// CPassThroughInputPin: the input of a one-in, one-out filter, passing the stream on through it.
#include "platform/media/filters/PassThroughInputPin.h"

// Puts the base pin's streaming checks in front of the filter's own work. Samples go to the owner,
// which delivers them itself, while end of stream, flushes and segments go straight to the output
// pin if it is connected. Without a connection those calls end here with success.
CPassThroughInputPin::CPassThroughInputPin(LPCWSTR objectName, CBaseFilter* filter, CCritSec* lock, Owner* owner,
                                           CBaseOutputPin* output)
    : CBaseInputPin(objectName, filter, lock, nullptr, L"Input"), m_owner(owner), m_output(output)
{
}

HRESULT CPassThroughInputPin::CheckMediaType(const MediaType* type)
{
    if (!type)
        return E_POINTER;
    return m_owner->CheckInputType(*type);
}

HRESULT CPassThroughInputPin::Receive(IMediaSample* sample)
{
    const HRESULT hr = CBaseInputPin::Receive(sample);
    // Compared with S_OK rather than tested with SUCCEEDED, so that S_FALSE also keeps the sample
    // from the owner.
    if (hr != S_OK)
        return hr;
    return m_owner->Receive(sample);
}

HRESULT CPassThroughInputPin::EndOfStream()
{
    const HRESULT hr = CBaseInputPin::EndOfStream();
    if (hr != S_OK)
        return hr;
    return m_output->IsConnected() ? m_output->DeliverEndOfStream() : S_OK;
}

HRESULT CPassThroughInputPin::BeginFlush()
{
    // The base pin changes its own state before the flush goes downstream; its result does not
    // hold the flush back.
    CBaseInputPin::BeginFlush();
    return m_output->IsConnected() ? m_output->DeliverBeginFlush() : S_OK;
}

HRESULT CPassThroughInputPin::EndFlush()
{
    CBaseInputPin::EndFlush();
    return m_output->IsConnected() ? m_output->DeliverEndFlush() : S_OK;
}

HRESULT CPassThroughInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    return m_output->IsConnected() ? m_output->DeliverNewSegment(start, stop, rate) : S_OK;
}

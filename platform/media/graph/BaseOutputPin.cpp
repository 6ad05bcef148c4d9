// CBaseOutputPin: allocator negotiation and delivery to the connected input pin.
#include "platform/media/graph/BaseOutputPin.h"

#include "platform/media/graph/MemAllocator.h"

// Links a pin to the input pin it feeds. CheckConnect fetches the peer's IMemInputPin,
// CompleteConnect negotiates the allocator over it, Active and Inactive commit and decommit that
// allocator, and BreakConnect gives both up. Samples go through m_pInputPin, while end of stream,
// flushes and segments go through m_Connected, the peer's IPin. Delivery itself takes no lock.
CBaseOutputPin::CBaseOutputPin(LPCWSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR pinName)
    : CBasePin(objectName, filter, lock, phr, pinName, PINDIR_OUTPUT)
{
}

HRESULT CBaseOutputPin::CheckConnect(IPin* pin)
{
    HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr))
        return hr;
    // Taken before any type is tried, because CompleteConnect needs it; it stays for every
    // candidate type of one Connect, which calls BreakConnect only after the last has failed.
    m_pInputPin = QueryAs<IMemInputPin>(pin);
    return m_pInputPin ? S_OK : E_NOINTERFACE;
}

HRESULT CBaseOutputPin::CompleteConnect(IPin*) { return DecideAllocator(m_pInputPin.get(), m_pAllocator.put()); }

HRESULT CBaseOutputPin::BreakConnect()
{
    // May be null: BreakConnect also follows a refused or failed connection attempt, before any
    // allocator was agreed.
    if (m_pAllocator) {
        m_pAllocator->Decommit();
        m_pAllocator = nullptr;
    }
    m_pInputPin = nullptr;
    return S_OK;
}

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** allocator)
{
    *allocator = MakeCom<CMemAllocator>().detach();
    return S_OK;
}

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator)
{
    if (!pin || !allocator)
        return E_POINTER;
    *allocator = nullptr;
    auto requirements = [pin] {
        ALLOCATOR_PROPERTIES props{};
        // A pin without requirements, such as CBaseInputPin with its E_NOTIMPL, leaves props
        // zeroed; cbAlign 0 then becomes 1 and the other fields stay 0.
        pin->GetAllocatorRequirements(&props);
        if (props.cbAlign < 1)
            props.cbAlign = 1;
        return props;
    };

    // The downstream pin's own allocator first.
    ComPtr<IMemAllocator> candidate;
    HRESULT hr = pin->GetAllocator(candidate.put());
    if (SUCCEEDED(hr) && candidate) {
        // A refusal by DecideBufferSize or NotifyAllocator is not final here: control falls
        // through to an allocator made by this pin.
        ALLOCATOR_PROPERTIES props = requirements();
        hr = DecideBufferSize(candidate.get(), &props);
        if (SUCCEEDED(hr)) {
            hr = pin->NotifyAllocator(candidate.get(), FALSE);
            if (SUCCEEDED(hr)) {
                *allocator = candidate.detach();
                return S_OK;
            }
        }
    }

    // Else one of this pin's making.
    candidate = nullptr;
    hr = InitAllocator(candidate.put());
    if (FAILED(hr))
        return hr;
    // Asked again because DecideBufferSize may have changed the first props through its pointer.
    ALLOCATOR_PROPERTIES props = requirements();
    hr = DecideBufferSize(candidate.get(), &props);
    // From here a failure is final: candidate drops its reference on return, and *allocator is
    // still null.
    if (FAILED(hr))
        return hr;
    hr = pin->NotifyAllocator(candidate.get(), FALSE);
    if (FAILED(hr))
        return hr;
    *allocator = candidate.detach();
    return S_OK;
}

HRESULT CBaseOutputPin::Active() { return m_pAllocator ? m_pAllocator->Commit() : VFW_E_NO_ALLOCATOR; }
HRESULT CBaseOutputPin::Inactive() { return m_pAllocator ? m_pAllocator->Decommit() : VFW_E_NO_ALLOCATOR; }

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                          DWORD flags)
{
    return m_pAllocator ? m_pAllocator->GetBuffer(sample, start, stop, flags) : VFW_E_NO_ALLOCATOR;
}

// Each stream call goes to the connected pin as it stands; without a peer nothing is delivered.
HRESULT CBaseOutputPin::Deliver(IMediaSample* sample)
{
    return m_pInputPin ? m_pInputPin->Receive(sample) : VFW_E_NOT_CONNECTED;
}
HRESULT CBaseOutputPin::DeliverEndOfStream() { return m_Connected ? m_Connected->EndOfStream() : VFW_E_NOT_CONNECTED; }
HRESULT CBaseOutputPin::DeliverBeginFlush() { return m_Connected ? m_Connected->BeginFlush() : VFW_E_NOT_CONNECTED; }
HRESULT CBaseOutputPin::DeliverEndFlush() { return m_Connected ? m_Connected->EndFlush() : VFW_E_NOT_CONNECTED; }
HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    return m_Connected ? m_Connected->NewSegment(start, stop, rate) : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) { return E_UNEXPECTED; }
HRESULT CBaseOutputPin::EndOfStream() { return E_UNEXPECTED; }
HRESULT CBaseOutputPin::BeginFlush() { return E_UNEXPECTED; }
HRESULT CBaseOutputPin::EndFlush() { return E_UNEXPECTED; }

// CBaseInputPin: the allocator an input pin offers or is given, and its streaming state.
#include "platform/media/graph/BaseInputPin.h"

#include "platform/media/graph/MemAllocator.h"

// Holds the receiving side of a connection: the allocator that samples come from, and two flags
// that decide whether a sample may be processed. Negotiation sets the allocator under the pin's
// lock, while the stream calls read the atomic flags without it, because a Stop may hold that lock
// while it waits for the streaming thread. Starting, stopping and the end of a flush all reset the
// flags.
CBaseInputPin::CBaseInputPin(LPCWSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR pinName)
    : CBasePin(objectName, filter, lock, phr, pinName, PINDIR_INPUT)
{
}

HRESULT CBaseInputPin::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    return QueryAddedInterface<IMemInputPin>(this, iid, object) ? S_OK : CBasePin::QueryInterface(iid, object);
}

HRESULT CBaseInputPin::GetAllocator(IMemAllocator** allocator)
{
    if (!allocator)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // Created on the first request, then handed out again until NotifyAllocator replaces it or
    // BreakConnect drops it.
    if (!m_pAllocator)
        m_pAllocator = MakeCom<CMemAllocator>();
    *allocator = ComPtr<IMemAllocator>(m_pAllocator).detach();
    return S_OK;
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL)
{
    if (!allocator)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    m_pAllocator = ComPtr<IMemAllocator>(allocator);
    return S_OK;
}

HRESULT CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

HRESULT CBaseInputPin::CheckStreaming()
{
    if (!m_pFilter->IsActive())
        return VFW_E_WRONG_STATE;
    if (m_bFlushing.load() || m_bAtEndOfStream.load())
        return S_FALSE;
    return S_OK;
}

HRESULT CBaseInputPin::Receive(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    return CheckStreaming();
}

HRESULT CBaseInputPin::ReceiveCanBlock() { return S_OK; }

HRESULT CBaseInputPin::BreakConnect()
{
    m_pAllocator = nullptr;
    return S_OK;
}

void CBaseInputPin::ClearStreamState()
{
    m_bAtEndOfStream.store(false);
    m_bFlushing.store(false);
}

HRESULT CBaseInputPin::Active()
{
    ClearStreamState();
    return S_OK;
}

HRESULT CBaseInputPin::Inactive()
{
    ClearStreamState();
    return S_OK;
}

HRESULT CBaseInputPin::EndOfStream()
{
    // A second end of stream gets S_FALSE here, since the first set the flag that CheckStreaming
    // tests.
    const HRESULT hr = CheckStreaming();
    if (hr == S_OK)
        m_bAtEndOfStream.store(true);
    return hr;
}

HRESULT CBaseInputPin::BeginFlush()
{
    m_bFlushing.store(true);
    return S_OK;
}

HRESULT CBaseInputPin::EndFlush()
{
    // Also lifts an end of stream reached before the flush, so samples are taken again.
    ClearStreamState();
    return S_OK;
}

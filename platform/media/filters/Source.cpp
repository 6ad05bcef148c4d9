// CSource: the base of a source filter whose output pins (CSourceStream) each run a worker thread.
#include "platform/media/filters/Source.h"

#include <algorithm>
#include <memory>

#include "platform/media/filters/SourceStream.h"

CSource::CSource(LPCWSTR name, REFCLSID clsid) : CBaseFilter(name, &m_cStateLock, clsid) {}

CSource::~CSource()
{
    // The pins still listed are the filter's to delete. Each takes itself off the list as it
    // goes (its destructor calls RemovePin), so the list cannot own them as a container would.
    while (!m_paStreams.empty())
        std::unique_ptr<CSourceStream>(m_paStreams.back()).reset();
}

int CSource::GetPinCount()
{
    CAutoLock lock(&m_cStateLock);
    return static_cast<int>(m_paStreams.size());
}

CBasePin* CSource::GetPin(int n)
{
    CAutoLock lock(&m_cStateLock);
    if (n < 0 || n >= static_cast<int>(m_paStreams.size()))
        return nullptr;
    return m_paStreams[static_cast<std::size_t>(n)];
}

HRESULT CSource::AddPin(CSourceStream* pin)
{
    CAutoLock lock(&m_cStateLock);
    try {
        m_paStreams.push_back(pin);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream* pin)
{
    CAutoLock lock(&m_cStateLock);
    auto it = std::find(m_paStreams.begin(), m_paStreams.end(), pin);
    if (it == m_paStreams.end())
        return S_FALSE;
    m_paStreams.erase(it);
    return S_OK;
}

// The push source filter: makes its pin from the settings and rewinds it.
#include "simulator/PushSource.h"

#include <new>

CPushSource::CPushSource(const RawVideoSettings& settings, HRESULT* phr) : CSource(L"", CLSID_PushSource)
{
    HRESULT hr = S_OK;
    try {
        m_pPushPin = std::make_unique<CPushPin>(&hr, this, settings);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    if (phr)
        *phr = hr;
}

CPushSource::~CPushSource()
{
    // The pin leaves the filter's pin list as it goes.
    m_pPushPin.reset();
}

void CPushSource::Rewind()
{
    if (m_pPushPin)
        m_pPushPin->Rewind();
}

HRESULT CPushSource::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == ISourceStatistics::kIid) {
        *object = static_cast<ISourceStatistics*>(this);
        AddRef();
        return S_OK;
    }
    return CSource::QueryInterface(iid, object);
}

HRESULT CPushSource::GetStatistics(SourceStatistics* statistics)
{
    if (!statistics)
        return E_POINTER;
    if (!m_pPushPin)
        return E_FAIL;
    m_pPushPin->GetStatistics(*statistics);
    return S_OK;
}

// CEnumPins: the enumerator of a filter's pins that IBaseFilter::EnumPins hands out.
#include "platform/media/graph/EnumPins.h"

#include "platform/media/graph/BaseFilter.h"
#include "platform/media/graph/BasePin.h"

CEnumPins::CEnumPins(CBaseFilter* filter, int position)
    : m_filter(filter), m_hold(static_cast<IBaseFilter*>(filter)), m_position(position)
{
}

HRESULT CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched)
{
    if (!pins)
        return E_POINTER;
    if (count > 1 && !fetched)
        return E_INVALIDARG;
    ULONG got = 0;
    CAutoLock lock(m_filter->pStateLock());
    while (got < count) {
        CBasePin* pin = m_filter->GetPin(m_position);
        if (!pin)
            break;
        ++m_position;
        pins[got] = pin;
        pin->AddRef();
        ++got;
    }
    if (fetched)
        *fetched = got;
    return got == count ? S_OK : S_FALSE;
}

HRESULT CEnumPins::Skip(ULONG count)
{
    CAutoLock lock(m_filter->pStateLock());
    const int left = m_filter->GetPinCount() - m_position;
    if (static_cast<LONG>(count) > left) {
        m_position = m_filter->GetPinCount();
        return S_FALSE;
    }
    m_position += static_cast<int>(count);
    return S_OK;
}

HRESULT CEnumPins::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT CEnumPins::Clone(IEnumPins** copy)
{
    if (!copy)
        return E_POINTER;
    *copy = MakeCom<CEnumPins>(m_filter, m_position).detach();
    return S_OK;
}

// CEnumPins: the enumerator of a filter's pins that IBaseFilter::EnumPins hands out.
#include "platform/media/graph/EnumPins.h"

#include "platform/media/graph/BaseFilter.h"
#include "platform/media/graph/BasePin.h"

// Backs the pin enumerator with live lookups: Fetch turns a position into a counted pin reference,
// while Has only compares the position with the pin count, so neither works from a saved list.
FilterPinList::FilterPinList(CBaseFilter* filter) : m_filter(filter), m_hold(static_cast<IBaseFilter*>(filter)) {}

bool FilterPinList::Fetch(std::size_t position, IPin** pin) const
{
    CAutoLock lock(m_filter->pStateLock());
    CBasePin* found = m_filter->GetPin(static_cast<int>(position));
    if (!found)
        return false;
    // Counted before the lock is let go; the receiver releases it.
    found->AddRef();
    *pin = found;
    return true;
}

bool FilterPinList::Has(std::size_t position) const
{
    CAutoLock lock(m_filter->pStateLock());
    return position < static_cast<std::size_t>(m_filter->GetPinCount());
}

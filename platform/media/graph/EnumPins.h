// CEnumPins: the enumerator of a filter's pins that IBaseFilter::EnumPins hands out.
#pragma once

#include <cstddef>

#include "platform/media/com/ComEnumerator.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/GraphInterfaces.h"

class CBaseFilter;

// A filter's pins by position, asked of the filter each time under its state lock; holds a
// reference on the filter while it lives. Made from the filter itself, so that
// MakeCom<CEnumPins>(filter, position) reads as the enumerator's own constructor.
class FilterPinList {
public:
    FilterPinList(CBaseFilter* filter);

    bool Fetch(std::size_t position, IPin** pin) const;
    bool Has(std::size_t position) const;

private:
    CBaseFilter* m_filter;
    ComPtr<IBaseFilter> m_hold;
};

using CEnumPins = ComEnumerator<IEnumPins, IPin, FilterPinList>;

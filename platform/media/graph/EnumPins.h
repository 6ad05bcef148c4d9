// CEnumPins: the enumerator of a filter's pins that IBaseFilter::EnumPins hands out.
#pragma once

#include "platform/media/com/ComObject.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/GraphInterfaces.h"

class CBaseFilter;

// Walks the filter's pins by position, asking the filter each time, and holds a reference on
// the filter while it lives.
class CEnumPins final : public ComObject<IEnumPins> {
public:
    CEnumPins(CBaseFilter* filter, int position);

    HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumPins** copy) override;

private:
    CBaseFilter* m_filter;
    ComPtr<IBaseFilter> m_hold;
    int m_position;
};

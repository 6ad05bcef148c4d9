// CEnumMediaTypes: the enumerator of a pin's preferred media types that IPin::EnumMediaTypes hands out.
#pragma once

#include "platform/media/com/ComObject.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/GraphInterfaces.h"

class CBasePin;

// Asks the pin for each position (CBasePin::GetMediaType) and holds a reference on the pin
// (and so on its filter) while it lives.
class CEnumMediaTypes final : public ComObject<IEnumMediaTypes> {
public:
    CEnumMediaTypes(CBasePin* pin, int position);

    HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumMediaTypes** copy) override;

private:
    CBasePin* m_pin;
    ComPtr<IPin> m_hold;
    int m_position;
};

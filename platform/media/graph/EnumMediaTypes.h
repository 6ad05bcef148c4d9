// CEnumMediaTypes: the enumerator of a pin's preferred media types that IPin::EnumMediaTypes hands out.
#pragma once

#include <cstddef>

#include "platform/media/com/ComEnumerator.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/GraphInterfaces.h"

class CBasePin;

// A pin's preferred types by position (CBasePin::GetMediaType), each handed out as a new record;
// holds a reference on the pin (and so on its filter) while it lives. Made from the pin itself,
// so that MakeCom<CEnumMediaTypes>(pin, position) reads as the enumerator's own constructor.
class PinMediaTypeList {
public:
    PinMediaTypeList(CBasePin* pin);

    bool Fetch(std::size_t position, AM_MEDIA_TYPE** type) const;
    bool Has(std::size_t position) const;

private:
    CBasePin* m_pin;
    ComPtr<IPin> m_hold;
};

using CEnumMediaTypes = ComEnumerator<IEnumMediaTypes, AM_MEDIA_TYPE, PinMediaTypeList>;

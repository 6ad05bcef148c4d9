// CEnumMediaTypes: the enumerator of a pin's preferred media types that IPin::EnumMediaTypes hands out.
#include "platform/media/graph/EnumMediaTypes.h"

#include "platform/media/graph/BasePin.h"

PinMediaTypeList::PinMediaTypeList(CBasePin* pin) : m_pin(pin), m_hold(static_cast<IPin*>(pin)) {}

bool PinMediaTypeList::Fetch(std::size_t position, AM_MEDIA_TYPE** type) const
{
    MediaType mt;
    if (m_pin->GetMediaType(static_cast<int>(position), &mt) != S_OK)
        return false;
    *type = CreateMediaType(&mt.get());
    return *type != nullptr;
}

bool PinMediaTypeList::Has(std::size_t position) const
{
    MediaType mt;
    return m_pin->GetMediaType(static_cast<int>(position), &mt) == S_OK;
}

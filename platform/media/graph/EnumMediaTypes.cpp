// CEnumMediaTypes: the enumerator of a pin's preferred media types that IPin::EnumMediaTypes hands out.
#include "platform/media/graph/EnumMediaTypes.h"

#include "platform/media/graph/BasePin.h"

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin, int position)
    : m_pin(pin), m_hold(static_cast<IPin*>(pin)), m_position(position)
{
}

HRESULT CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched)
{
    if (!types)
        return E_POINTER;
    if (count > 1 && !fetched)
        return E_INVALIDARG;
    ULONG got = 0;
    while (got < count) {
        MediaType mt;
        if (m_pin->GetMediaType(m_position, &mt) != S_OK)
            break;
        ++m_position;
        AM_MEDIA_TYPE* copy = CreateMediaType(&mt.get());
        if (!copy)
            break;
        types[got++] = copy;
    }
    if (fetched)
        *fetched = got;
    return got == count ? S_OK : S_FALSE;
}

HRESULT CEnumMediaTypes::Skip(ULONG count)
{
    for (ULONG i = 0; i < count; ++i) {
        MediaType mt;
        if (m_pin->GetMediaType(m_position, &mt) != S_OK)
            return S_FALSE;
        ++m_position;
    }
    return S_OK;
}

HRESULT CEnumMediaTypes::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT CEnumMediaTypes::Clone(IEnumMediaTypes** copy)
{
    if (!copy)
        return E_POINTER;
    *copy = MakeCom<CEnumMediaTypes>(m_pin, m_position).detach();
    return S_OK;
}

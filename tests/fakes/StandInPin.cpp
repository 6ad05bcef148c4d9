// A stand-in pin for graph tests.
#include "tests/fakes/StandInPin.h"

#include <cstring>

namespace {
// Hands out copies of a fixed list of media types.
class StandInMediaTypeEnum final : public ComObject<IEnumMediaTypes> {
public:
    // The list is taken by value, so an enumerator keeps the types it was made with even if the
    // pin gains more later.
    explicit StandInMediaTypeEnum(std::vector<MediaType> types) : m_types(std::move(types)) {}

    // Hands out up to count types from m_next on, each as a new copy the caller must free. With
    // three types, Next(2) gives S_OK and two, and a second Next(2) gives S_FALSE and one.
    HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override
    {
        if (!types)
            return E_POINTER;
        ULONG n = 0;
        while (n < count && m_next < m_types.size())
            types[n++] = CreateMediaType(&m_types[m_next++].get());
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    // May move m_next past the end: with three types, Skip(3) is S_OK and Skip(4) is S_FALSE. Next
    // then hands out nothing, as it tests m_next against the size, until Reset.
    HRESULT Skip(ULONG count) override
    {
        m_next += count;
        return m_next <= m_types.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_next = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumMediaTypes**) override { return E_NOTIMPL; }

private:
    std::vector<MediaType> m_types;
    std::size_t m_next = 0;
};
} // namespace

HRESULT StandInPin::QueryInterface(REFIID iid, void** object)
{
    // Must come before QueryListed, since the class lists IAMStreamConfig and would answer for it.
    if (iid == IAMStreamConfig::kIid && !givesStreamConfig) {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    return QueryListed(iid, object);
}

// Records the peer on this side only: the receiver's ReceiveConnection is not called and the type
// is ignored. A null receiver leaves the pin unconnected, still with S_OK.
HRESULT StandInPin::Connect(IPin* receiver, const AM_MEDIA_TYPE*)
{
    m_peer = ComPtr<IPin>(receiver);
    return S_OK;
}

HRESULT StandInPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE*)
{
    m_peer = ComPtr<IPin>(connector);
    return S_OK;
}

HRESULT StandInPin::Disconnect()
{
    // Counted before the peer is checked, so calls on an unconnected pin show up in
    // disconnectCalls too.
    ++disconnectCalls;
    if (!m_peer)
        return S_FALSE;
    m_peer = nullptr;
    return S_OK;
}

HRESULT StandInPin::ConnectedTo(IPin** peer)
{
    if (!peer)
        return E_POINTER;
    *peer = nullptr;
    // The injected failure wins over the real state, and the caller's pointer is already null by
    // then.
    if (FAILED(connectedToStatus))
        return connectedToStatus;
    if (!m_peer)
        return VFW_E_NOT_CONNECTED;
    *peer = ComPtr<IPin>(m_peer).detach();
    return S_OK;
}

HRESULT StandInPin::ConnectionMediaType(AM_MEDIA_TYPE*) { return m_peer ? E_NOTIMPL : VFW_E_NOT_CONNECTED; }

HRESULT StandInPin::QueryPinInfo(PIN_INFO* info)
{
    if (!info)
        return E_POINTER;
    // Zeroing leaves the filter pointer null and the name empty, so the caller gets no filter
    // reference to release.
    std::memset(info, 0, sizeof *info);
    info->dir = m_direction;
    return S_OK;
}

HRESULT StandInPin::QueryDirection(PIN_DIRECTION* direction)
{
    if (!direction)
        return E_POINTER;
    if (FAILED(queryDirectionStatus))
        return queryDirectionStatus;
    *direction = m_direction;
    return S_OK;
}

HRESULT StandInPin::QueryAccept(const AM_MEDIA_TYPE*) { return S_OK; }

HRESULT StandInPin::EnumMediaTypes(IEnumMediaTypes** types)
{
    if (!types)
        return E_POINTER;
    *types = nullptr;
    if (FAILED(enumMediaTypesStatus))
        return enumMediaTypesStatus;
    *types = MakeCom<StandInMediaTypeEnum>(m_types).detach();
    return S_OK;
}

HRESULT StandInPin::SetFormat(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    formatsSet.emplace_back(*type);
    return S_OK;
}

// Reads back the last entry SetFormat appended. Before the first one it gives null and
// VFW_E_NOT_CONNECTED, whether or not the pin has a peer.
HRESULT StandInPin::GetFormat(AM_MEDIA_TYPE** type)
{
    if (!type)
        return E_POINTER;
    *type = formatsSet.empty() ? nullptr : CreateMediaType(&formatsSet.back().get());
    return *type ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT StandInPin::GetNumberOfCapabilities(int* count, int* size)
{
    if (!count || !size)
        return E_POINTER;
    *count = static_cast<int>(m_types.size());
    *size = 0;
    return S_OK;
}

HRESULT StandInPin::GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE*)
{
    if (!type)
        return E_POINTER;
    // With two types, 0 and 1 pass, while -1 and 2 give E_INVALIDARG and leave *type untouched.
    if (index < 0 || static_cast<std::size_t>(index) >= m_types.size())
        return E_INVALIDARG;
    *type = CreateMediaType(&m_types[static_cast<std::size_t>(index)].get());
    return S_OK;
}

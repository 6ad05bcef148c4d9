// CBasePin: connection, type negotiation and the peer calls every pin answers.
#include "platform/media/graph/BasePin.h"

#include <cwchar>

#include "platform/media/graph/EnumMediaTypes.h"

namespace {
// Builds and takes down the connection between two pins. Connect picks candidate types and hands
// each to AttemptConnection, which calls the peer's ReceiveConnection; both sides store the peer
// in m_Connected and the type in m_mt, then run their own CompleteConnect, the receiver first. A
// failed type is undone before the next is tried, and BreakConnect releases what CheckConnect or
// CompleteConnect acquired. Connection changes need a stopped filter and run under the pin's lock.
bool IsPartial(const AM_MEDIA_TYPE* type)
{
    return !type || type->majortype == GUID_NULL || type->subtype == GUID_NULL || type->formattype == GUID_NULL;
}

// Whether type fits a partial type: each identifier the partial one names must match.
bool MatchesPartial(const AM_MEDIA_TYPE& type, const AM_MEDIA_TYPE* partial)
{
    if (!partial)
        return true;
    // GUID_NULL in partial is a wildcard: with only majortype set, types of that majortype pass
    // whatever their subtype and format.
    return (partial->majortype == GUID_NULL || partial->majortype == type.majortype) &&
           (partial->subtype == GUID_NULL || partial->subtype == type.subtype) &&
           (partial->formattype == GUID_NULL || partial->formattype == type.formattype);
}
} // namespace

// The filter is kept as a plain pointer without a reference: since AddRef forwards to the filter,
// a reference of the pin's own would keep the filter alive for good.
CBasePin::CBasePin(LPCWSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT*, LPCWSTR pinName,
                   PIN_DIRECTION dir)
    : m_objectName(objectName ? objectName : L""), m_pinName(pinName ? pinName : L""), m_pFilter(filter), m_pLock(lock),
      m_dir(dir)
{
}

CBasePin::~CBasePin() = default;

HRESULT CBasePin::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Both bases derive from IUnknown, so IUnknown is answered through IPin each time to give one
    // identity pointer.
    if (iid == IID_IUnknown || iid == IPin::kIid)
        *object = static_cast<IPin*>(this);
    else if (iid == IQualityControl::kIid)
        *object = static_cast<IQualityControl*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CBasePin::AddRef() { return m_pFilter->AddRef(); }
ULONG CBasePin::Release() { return m_pFilter->Release(); }

HRESULT CBasePin::GetMediaType(int position, MediaType*) { return position < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS; }

HRESULT CBasePin::SetMediaType(const MediaType* type)
{
    m_mt = *type;
    return S_OK;
}

HRESULT CBasePin::CheckConnect(IPin* pin)
{
    PIN_DIRECTION peerDir = PINDIR_INPUT;
    const HRESULT hr = pin->QueryDirection(&peerDir);
    if (FAILED(hr))
        return hr;
    return peerDir == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::CompleteConnect(IPin*) { return S_OK; }
// Overrides must cope with a null m_Connected and a half-made connection: after a failed attempt,
// Connect and ReceiveConnection call this when ClearConnection has already run.
HRESULT CBasePin::BreakConnect() { return S_OK; }
HRESULT CBasePin::Active() { return S_OK; }
HRESULT CBasePin::Inactive() { return S_OK; }
HRESULT CBasePin::Run(REFERENCE_TIME) { return S_OK; }

HRESULT CBasePin::BeginConnection(IPin* peer)
{
    // These two refusals return without BreakConnect, which would release the resources of a
    // connection still in use.
    if (m_Connected)
        return VFW_E_ALREADY_CONNECTED;
    if (m_pFilter->IsActive())
        return VFW_E_NOT_STOPPED;
    const HRESULT hr = CheckConnect(peer);
    if (FAILED(hr))
        BreakConnect();
    return hr;
}

void CBasePin::ClearConnection()
{
    m_Connected = nullptr;
    m_mt.Clear();
}

HRESULT CBasePin::Connect(IPin* receiver, const AM_MEDIA_TYPE* type)
{
    if (!receiver)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    HRESULT hr = BeginConnection(receiver);
    if (FAILED(hr))
        return hr;
    if (!IsPartial(type)) {
        hr = AttemptConnection(receiver, type);
    } else {
        // The receiver's preferences first, then this pin's own.
        hr = VFW_E_NO_ACCEPTABLE_TYPES;
        ComPtr<IEnumMediaTypes> theirs;
        if (SUCCEEDED(receiver->EnumMediaTypes(theirs.put())) && theirs)
            hr = TryMediaTypes(receiver, type, theirs.get());
        if (FAILED(hr)) {
            ComPtr<IEnumMediaTypes> ours;
            if (SUCCEEDED(EnumMediaTypes(ours.put())))
                hr = TryMediaTypes(receiver, type, ours.get());
        }
    }
    // Runs once, after the last candidate, so what CheckConnect acquired serves each attempt.
    if (FAILED(hr))
        BreakConnect();
    return hr;
}

HRESULT CBasePin::TryMediaTypes(IPin* receiver, const AM_MEDIA_TYPE* partial, IEnumMediaTypes* types)
{
    HRESULT result = VFW_E_NO_ACCEPTABLE_TYPES;
    for (;;) {
        AM_MEDIA_TYPE* raw = nullptr;
        ULONG fetched = 0;
        const HRESULT next = types->Next(1, &raw, &fetched);
        // Wrapped at once, so the type that Next allocated is freed on every path, the continue
        // included.
        const MediaTypePtr candidate(raw);
        if (next != S_OK || fetched != 1)
            return result;
        if (!MatchesPartial(*candidate, partial))
            continue;
        const HRESULT hr = AttemptConnection(receiver, candidate.get());
        if (SUCCEEDED(hr))
            return hr;
        // The last failure is what the caller sees; VFW_E_NO_ACCEPTABLE_TYPES remains if no
        // candidate matched.
        result = hr;
    }
}

HRESULT CBasePin::AttemptConnection(IPin* receiver, const AM_MEDIA_TYPE* type)
{
    const MediaType proposed(*type);
    HRESULT hr = CheckMediaType(&proposed);
    // CheckMediaType may refuse with S_FALSE, which FAILED would let pass as success, so it is
    // turned into an error.
    if (hr != S_OK)
        return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
    m_Connected = ComPtr<IPin>(receiver);
    hr = SetMediaType(&proposed);
    if (SUCCEEDED(hr)) {
        // The receiver completes its side first, so CompleteConnect below negotiates with a pin
        // that is already connected.
        hr = receiver->ReceiveConnection(this, type);
        if (SUCCEEDED(hr)) {
            hr = CompleteConnect(receiver);
            if (SUCCEEDED(hr))
                return S_OK;
            receiver->Disconnect();
        }
    }
    ClearConnection();
    return hr;
}

HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type)
{
    if (!connector || !type)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    HRESULT hr = BeginConnection(connector);
    if (FAILED(hr))
        return hr;
    const MediaType proposed(*type);
    hr = CheckMediaType(&proposed);
    if (hr != S_OK) {
        hr = VFW_E_TYPE_NOT_ACCEPTED;
    } else {
        m_Connected = ComPtr<IPin>(connector);
        hr = SetMediaType(&proposed);
        if (SUCCEEDED(hr))
            hr = CompleteConnect(connector);
        if (SUCCEEDED(hr))
            return S_OK;
        ClearConnection();
    }
    // Unlike AttemptConnection, this side releases its resources after each refused type; the next
    // ReceiveConnection runs CheckConnect again.
    BreakConnect();
    return hr;
}

HRESULT CBasePin::Disconnect()
{
    CAutoLock lock(m_pLock);
    if (m_pFilter->IsActive())
        return VFW_E_NOT_STOPPED;
    if (!m_Connected)
        return S_FALSE;
    // BreakConnect goes first, while the peer and type are still set; if it fails, the pin stays
    // connected. The peer is not told and needs its own Disconnect.
    const HRESULT hr = BreakConnect();
    if (FAILED(hr))
        return hr;
    ClearConnection();
    return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin** peer)
{
    if (!peer)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    *peer = ComPtr<IPin>(m_Connected).detach();
    return *peer ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (!m_Connected) {
        *type = AM_MEDIA_TYPE{};
        return VFW_E_NOT_CONNECTED;
    }
    return CopyMediaType(type, &m_mt.get());
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* info)
{
    if (!info)
        return E_POINTER;
    // The caller gets a counted reference to the filter and must release it.
    info->pFilter = m_pFilter;
    m_pFilter->AddRef();
    info->dir = m_dir;
    // wcsncpy writes no terminator when the name has MAX_PIN_NAME - 1 characters or more, so the
    // last element is set separately.
    std::wcsncpy(info->achName, m_pinName.c_str(), MAX_PIN_NAME - 1);
    info->achName[MAX_PIN_NAME - 1] = L'\0';
    return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* direction)
{
    if (!direction)
        return E_POINTER;
    *direction = m_dir;
    return S_OK;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    const MediaType proposed(*type);
    const HRESULT hr = CheckMediaType(&proposed);
    // Errors from CheckMediaType become S_FALSE too, so only S_OK means acceptance.
    return hr == S_OK ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** types)
{
    if (!types)
        return E_POINTER;
    *types = MakeCom<CEnumMediaTypes>(this, 0).detach();
    return S_OK;
}

HRESULT CBasePin::EndOfStream() { return S_OK; }
HRESULT CBasePin::BeginFlush() { return S_OK; }
HRESULT CBasePin::EndFlush() { return S_OK; }
HRESULT CBasePin::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) { return S_OK; }
HRESULT CBasePin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

HRESULT CBasePin::SetSink(IQualityControl* sink)
{
    CAutoLock lock(m_pLock);
    // Replaces the sink kept before; a null sink clears it.
    m_pQSink = ComPtr<IQualityControl>(sink);
    return S_OK;
}

// CBasePin: a pin's connection, type negotiation and peer calls, the base of output and input pins.
#pragma once

#include <atomic>
#include <string>

#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/BaseFilter.h"
#include "platform/media/graph/CritSec.h"
#include "platform/media/graph/GraphInterfaces.h"
#include "platform/media/graph/MediaType.h"

// A pin is part of its filter: AddRef/Release forward to the filter, so a pin reference keeps
// the filter alive, and the filter deletes its pins. The pin's lock is the filter's state lock
// unless the derived filter passes another. Connection calls run on the thread that builds the
// graph; Receive and delivery run on a streaming thread.
class CBasePin : public IPin, public IQualityControl {
public:
    CBasePin(LPCWSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR pinName, PIN_DIRECTION dir);
    virtual ~CBasePin();
    CBasePin(const CBasePin&) = delete;
    CBasePin& operator=(const CBasePin&) = delete;

    // Answers IPin, IQualityControl and IUnknown; derived pins add theirs and call this last.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // --- type negotiation, for derived pins ---
    // Whether the pin takes this type; called for every type tried.
    virtual HRESULT CheckMediaType(const MediaType* type) = 0;
    // The pin's preferred types by position: S_OK and *type filled, VFW_S_NO_MORE_ITEMS past
    // the end, E_INVALIDARG below 0. The base has none.
    virtual HRESULT GetMediaType(int position, MediaType* type);
    // The type both sides agreed on has been set (m_mt holds it).
    virtual HRESULT SetMediaType(const MediaType* type);
    // Checks the peer before any type is tried (output pins want IMemInputPin).
    virtual HRESULT CheckConnect(IPin* pin);
    // The connection is agreed; allocators are settled here. A failure undoes the connection.
    virtual HRESULT CompleteConnect(IPin* receivePin);
    virtual HRESULT BreakConnect();

    // --- streaming state, called by the filter with its state lock held ---
    virtual HRESULT Active();
    virtual HRESULT Inactive();
    virtual HRESULT Run(REFERENCE_TIME start);

    // IPin
    HRESULT Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** peer) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* type) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // IQualityControl: by default quality messages are not acted on.
    HRESULT Notify(IBaseFilter* self, Quality q) override;
    HRESULT SetSink(IQualityControl* sink) override;

    bool IsConnected() const { return m_Connected.get() != nullptr; }
    const MediaType& CurrentMediaType() const { return m_mt; }
    const std::wstring& Name() const { return m_pinName; }
    CBaseFilter* Filter() const { return m_pFilter; }

protected:
    // Whether the pin may connect to the peer now: not connected yet, its filter stopped, and
    // CheckConnect content (BreakConnect follows its refusal). The caller holds the pin's lock.
    HRESULT BeginConnection(IPin* peer);
    // Tries one fully specified type with the receiver; undoes everything on failure.
    HRESULT AttemptConnection(IPin* receiver, const AM_MEDIA_TYPE* type);
    // Tries each type from the enumerator that matches the partial type (null: any).
    HRESULT TryMediaTypes(IPin* receiver, const AM_MEDIA_TYPE* partial, IEnumMediaTypes* types);
    void ClearConnection();

    std::wstring m_objectName;
    std::wstring m_pinName;
    CBaseFilter* m_pFilter;
    CCritSec* m_pLock;
    PIN_DIRECTION m_dir;
    ComPtr<IPin> m_Connected;
    MediaType m_mt;
    std::atomic<bool> m_bFlushing{false};
    ComPtr<IQualityControl> m_pQSink;
};

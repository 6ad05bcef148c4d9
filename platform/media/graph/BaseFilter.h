// CBaseFilter: the base of every filter: state, clock, graph membership, pin enumeration, events.
#pragma once

#include <atomic>
#include <string>

#include "platform/base/Mutex.h"
#include "platform/media/com/ComObject.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/CritSec.h"
#include "platform/media/graph/GraphInterfaces.h"

class CBasePin;

// A derived filter gives its pins through GetPin/GetPinCount (pins are owned by the filter and
// count their references on it) and may override the state changes, calling the base.
// The base Pause activates every connected pin (CBasePin::Active) when leaving Stopped, Run
// hands each connected pin the start time (CBasePin::Run), Stop makes every connected pin
// inactive (CBasePin::Inactive, which for a source pin joins its thread). All of them hold the
// filter's state lock, which the pins share (pStateLock()).
// Further interfaces: override QueryInterface and call CBaseFilter::QueryInterface last.
class CBaseFilter : public ComObject<IBaseFilter, IAMovieSetup> {
public:
    // name: the object's name for diagnostics; lock: the state lock (owned by the derived
    // class, which must outlive the base); clsid: what GetClassID gives.
    CBaseFilter(LPCWSTR name, CCritSec* lock, REFCLSID clsid);

    // Pins, by position: null outside 0..GetPinCount()-1. The pointer is borrowed.
    virtual int GetPinCount() = 0;
    virtual CBasePin* GetPin(int n) = 0;

    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override EXCLUDES(m_clockLock);
    HRESULT GetSyncSource(IReferenceClock** clock) override;
    HRESULT EnumPins(IEnumPins** pins) override;
    // Finds a pin by its name.
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;

    // The filter is never registered with the system: both do nothing.
    HRESULT Register() override { return S_OK; }
    HRESULT Unregister() override { return S_OK; }

    // Puts an event on the graph's queue; E_NOTIMPL when the filter is in no graph. Safe on
    // any thread while the filter is in a graph (the graph stops every filter before it goes).
    HRESULT NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2);

    CCritSec* pStateLock() const { return m_pLock; }
    FILTER_STATE State() const { return m_state.load(); }
    bool IsActive() const { return m_state.load() != State_Stopped; }
    // The stream time origin given to Run (clock time of stream time 0).
    REFERENCE_TIME StreamStart() const { return m_tStart.load(); }
    // The graph the filter is in, borrowed (the graph owns the filter), or null.
    IFilterGraph* Graph() const { return m_pGraph; }
    // The graph's clock (a new reference), or null.
    ComPtr<IReferenceClock> Clock() const EXCLUDES(m_clockLock);
    // Current stream time from the clock; VFW_E_NO_CLOCK without one.
    HRESULT StreamTime(REFERENCE_TIME* time);

protected:
    ~CBaseFilter() override;

    CCritSec* m_pLock;
    std::atomic<FILTER_STATE> m_state{State_Stopped};
    std::atomic<REFERENCE_TIME> m_tStart{0};
    CLSID m_clsid;
    std::wstring m_objectName;
    std::wstring m_graphName;
    IFilterGraph* m_pGraph = nullptr;
    // The graph's sink, borrowed like m_pGraph; atomic because streaming threads post events
    // while the state lock may be held by a Stop that waits for them.
    std::atomic<IMediaEventSink*> m_pSink{nullptr};
    // The clock has a lock of its own for the same reason.
    mutable Mutex m_clockLock;
    ComPtr<IReferenceClock> m_pClock GUARDED_BY(m_clockLock);
};

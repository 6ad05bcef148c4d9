// CBaseFilter: the base of every filter: state, clock, graph membership, pin enumeration, events.
#include "platform/media/graph/BaseFilter.h"

#include <cwchar>

#include "platform/media/graph/BasePin.h"
#include "platform/media/graph/EnumPins.h"

// Moves a filter between stopped, paused and running by calling its connected pins in order, and
// keeps the start time, clock and graph that streaming code asks for. State changes and graph
// membership go under the shared state lock. The clock has its own lock, and the state, start time
// and event sink are atomics, so a streaming thread can read them while a state change holds the
// state lock. Run from Stopped passes through Pause, so pins are active before they get a start
// time.
CBaseFilter::CBaseFilter(LPCWSTR name, CCritSec* lock, REFCLSID clsid)
    : m_pLock(lock), m_clsid(clsid), m_objectName(name ? name : L"")
{
}

CBaseFilter::~CBaseFilter() = default;

HRESULT CBaseFilter::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

HRESULT CBaseFilter::Stop()
{
    CAutoLock lock(m_pLock);
    HRESULT result = S_OK;
    if (m_state.load() != State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                const HRESULT hr = pin->Inactive();
                // A failing pin does not end the loop: the others are still made inactive, the
                // first failure is the one returned, and the filter ends up Stopped either way.
                if (FAILED(hr) && SUCCEEDED(result))
                    result = hr;
            }
        }
    }
    m_state.store(State_Stopped);
    return result;
}

HRESULT CBaseFilter::Pause()
{
    CAutoLock lock(m_pLock);
    // Pins are activated only on the way out of Stopped. Pausing a running filter changes the
    // state alone.
    if (m_state.load() == State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                // The state is still Stopped here, so a failure leaves it so. The rollback covers
                // the pins before this one, not the one that failed.
                const HRESULT hr = pin->Active();
                if (FAILED(hr)) {
                    // Leave no pin half started.
                    for (int j = 0; j < i; ++j)
                        if (CBasePin* started = GetPin(j); started && started->IsConnected())
                            started->Inactive();
                    return hr;
                }
            }
        }
    }
    m_state.store(State_Paused);
    return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start)
{
    CAutoLock lock(m_pLock);
    if (m_state.load() == State_Stopped) {
        // Pause takes the state lock again on this thread, so the lock has to allow re-entry.
        const HRESULT hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    // Set before any pin runs, so that a pin which starts streaming at once already computes
    // stream time from the new origin. A filter that is already running takes the new origin
    // without its pins being called.
    m_tStart.store(start);
    if (m_state.load() == State_Paused) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                const HRESULT hr = pin->Run(start);
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    m_state.store(State_Running);
    return S_OK;
}

HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* state)
{
    if (!state)
        return E_POINTER;
    *state = m_state.load();
    return S_OK;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* clock)
{
    MutexLock lock(m_clockLock);
    m_pClock = ComPtr<IReferenceClock>(clock);
    return S_OK;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** clock)
{
    if (!clock)
        return E_POINTER;
    *clock = Clock().detach();
    return S_OK;
}

ComPtr<IReferenceClock> CBaseFilter::Clock() const
{
    // The copy is made under the lock, so the caller's reference keeps the clock alive even if
    // SetSyncSource replaces it straight after.
    MutexLock lock(m_clockLock);
    return m_pClock;
}

HRESULT CBaseFilter::EnumPins(IEnumPins** pins)
{
    if (!pins)
        return E_POINTER;
    *pins = MakeCom<CEnumPins>(this, 0).detach();
    return S_OK;
}

HRESULT CBaseFilter::FindPin(LPCWSTR id, IPin** pin)
{
    if (!id || !pin)
        return E_POINTER;
    *pin = nullptr;
    CAutoLock lock(m_pLock);
    for (int i = 0; i < GetPinCount(); ++i) {
        CBasePin* candidate = GetPin(i);
        if (candidate && candidate->Name() == id) {
            // GetPin lends its pointer, so the caller needs a reference of its own.
            candidate->AddRef();
            *pin = candidate;
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* info)
{
    if (!info)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // wcsncpy writes no terminator when the name fills the count, hence the explicit one in the
    // last place.
    std::wcsncpy(info->achName, m_graphName.c_str(), MAX_FILTER_NAME - 1);
    info->achName[MAX_FILTER_NAME - 1] = L'\0';
    info->pGraph = m_pGraph;
    if (m_pGraph)
        m_pGraph->AddRef();
    return S_OK;
}

HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name)
{
    CAutoLock lock(m_pLock);
    m_pGraph = graph;
    // Keep the sink borrowed, like the graph: a reference would make a cycle.
    m_pSink.store(graph ? QueryAs<IMediaEventSink>(graph).get() : nullptr);
    m_graphName = name ? name : L"";
    return S_OK;
}

HRESULT CBaseFilter::NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2)
{
    // Loaded once, so the null test and the call use the same pointer even if JoinFilterGraph
    // changes the member in between.
    IMediaEventSink* sink = m_pSink.load();
    if (!sink)
        return E_NOTIMPL;
    return sink->Notify(code, param1, param2);
}

HRESULT CBaseFilter::StreamTime(REFERENCE_TIME* time)
{
    if (!time)
        return E_POINTER;
    ComPtr<IReferenceClock> clock = Clock();
    if (!clock)
        return VFW_E_NO_CLOCK;
    REFERENCE_TIME now = 0;
    // Stream time is clock time less the start: a clock at 5,000,000 with a start of 3,000,000
    // gives 2,000,000, or 0.2 s in 100 ns units. It is negative until the start time is reached.
    const HRESULT hr = clock->GetTime(&now);
    if (FAILED(hr))
        return hr;
    *time = now - m_tStart.load();
    return S_OK;
}

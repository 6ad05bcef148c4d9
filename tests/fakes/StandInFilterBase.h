// The IBaseFilter part of the stand-in filters: a list of stand-in pins and the graph it joined.
#pragma once

#include <string>
#include <vector>

#include "platform/media/com/ComObject.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/GraphInterfaces.h"
#include "tests/fakes/StandInPin.h"

namespace stand_in {
// Hands out references to a fixed list of pins.
class PinEnum final : public ComObject<IEnumPins> {
public:
    // Holds its own list of references, so pins added to the filter later do not show up in an
    // enumeration already begun.
    explicit PinEnum(std::vector<ComPtr<StandInPin>> pins) : m_pins(std::move(pins)) {}
    HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override
    {
        if (!pins)
            return E_POINTER;
        ULONG n = 0;
        // detach passes the reference on to the caller, who must release it. With two pins left, a
        // request for three fills two slots, sets fetched to 2 and returns S_FALSE.
        while (n < count && m_next < m_pins.size())
            pins[n++] = ComPtr<IPin>(m_pins[m_next++].get()).detach();
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // The position may pass the end: Skip(3) over two pins leaves it at 3 and returns S_FALSE,
        // and Next then gives nothing until Reset.
        m_next += count;
        return m_next <= m_pins.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_next = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumPins**) override { return E_NOTIMPL; }

private:
    std::vector<ComPtr<StandInPin>> m_pins;
    std::size_t m_next = 0;
};
} // namespace stand_in

template <class... Extra>
class StandInFilterBase : public ComObject<IBaseFilter, Extra...> {
public:
    std::vector<ComPtr<StandInPin>> pins;
    // Set to a failure to make EnumPins return it, with a null enumerator.
    HRESULT enumPinsStatus = S_OK;
    IFilterGraph* joinedGraph = nullptr; // not owned, as a filter never owns its graph
    std::wstring joinedName;

    // Adds a pin and gives it back.
    StandInPin* AddPin(PIN_DIRECTION direction)
    {
        // The filter owns the pin. The plain pointer stays good when the vector grows, because
        // only the ComPtrs move.
        pins.push_back(MakeCom<StandInPin>(direction));
        return pins.back().get();
    }

    HRESULT GetClassID(CLSID* clsid) override
    {
        if (!clsid)
            return E_POINTER;
        *clsid = GUID_NULL;
        return S_OK;
    }
    HRESULT Stop() override { return S_OK; }
    HRESULT Pause() override { return S_OK; }
    HRESULT Run(REFERENCE_TIME) override { return S_OK; }
    // Reports stopped even after Run or Pause, since neither records a state.
    HRESULT GetState(DWORD, FILTER_STATE* state) override
    {
        if (!state)
            return E_POINTER;
        *state = State_Stopped;
        return S_OK;
    }
    HRESULT SetSyncSource(IReferenceClock*) override { return S_OK; }
    HRESULT GetSyncSource(IReferenceClock** clock) override
    {
        if (!clock)
            return E_POINTER;
        *clock = nullptr;
        return S_OK;
    }
    HRESULT EnumPins(IEnumPins** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (FAILED(enumPinsStatus))
            return enumPinsStatus;
        *out = MakeCom<stand_in::PinEnum>(pins).detach();
        return S_OK;
    }
    // Finds nothing, whatever the name, even when the filter has pins; they are reached through
    // EnumPins or the pins list.
    HRESULT FindPin(LPCWSTR, IPin** pin) override
    {
        if (!pin)
            return E_POINTER;
        *pin = nullptr;
        return VFW_E_NOT_FOUND;
    }
    HRESULT QueryFilterInfo(FILTER_INFO* info) override
    {
        if (!info)
            return E_POINTER;
        info->achName[0] = 0;
        // wstring::copy writes no terminator, so the next line adds it. "Sink" is ended at index
        // 4, and a name too long for the array is cut to MAX_FILTER_NAME - 1 characters with the
        // terminator in the last place.
        joinedName.copy(info->achName, MAX_FILTER_NAME - 1);
        info->achName[std::min<std::size_t>(joinedName.size(), MAX_FILTER_NAME - 1)] = 0;
        info->pGraph = joinedGraph;
        // The caller gets a counted reference and must release it, unlike the uncounted one kept
        // here.
        if (joinedGraph)
            joinedGraph->AddRef();
        return S_OK;
    }
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override
    {
        // No reference is taken, because a graph holds its filters and a counted pointer back
        // would keep both alive. The graph must therefore pass null here before it goes.
        joinedGraph = graph;
        joinedName = name ? name : L"";
        return S_OK;
    }
};

// A plain stand-in filter: pins and nothing more (a source filter in view tests).
using StandInFilter = StandInFilterBase<>;

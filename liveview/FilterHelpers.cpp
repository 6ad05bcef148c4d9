// Graph helpers shared by the renderer strategies.
#include "liveview/FilterHelpers.h"

#include "platform/media/com/ClassRegistry.h"

// Puts renderer filters into a graph and takes unconnected ones out again. PruneIfUnconnected
// rests on FindPinByState, which walks a filter's pins and asks PinMatchesState about each one
// until the first match. Results go through out parameters, and the returned status tells whether
// they hold an answer.
HRESULT CreateAndAddFilter(REFCLSID clsid, IGraphBuilder* graph, LPCWSTR name, ComPtr<IBaseFilter>* filter)
{
    if (!graph || !filter)
        return E_POINTER;
    *filter = nullptr;
    ComPtr<IBaseFilter> created;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, created.put_void());
    if (SUCCEEDED(hr)) {
        hr = graph->AddFilter(created.get(), name);
        // The caller gets the filter only once the graph has accepted it; otherwise the local
        // reference is the last one here and is released on return.
        if (SUCCEEDED(hr))
            *filter = created;
    }
    return hr;
}

HRESULT PruneIfUnconnected(IBaseFilter* filter, IGraphBuilder* graph, bool* removed)
{
    if (!filter || !graph || !removed)
        return E_POINTER;
    ComPtr<IPin> connectedInput;
    const HRESULT found = FindPinByState(filter, true, PINDIR_INPUT, &connectedInput);
    // Only the status is needed, so the pin is let go before the filter may be removed.
    connectedInput = nullptr;
    // A failed search, normally VFW_E_NOT_FOUND, means no connected input was found, and the
    // filter is removed.
    if (FAILED(found)) {
        const HRESULT hr = graph->RemoveFilter(filter);
        *removed = SUCCEEDED(hr);
        return hr;
    }
    *removed = false;
    return found;
}

HRESULT FindPinByState(IBaseFilter* filter, bool connected, PIN_DIRECTION direction, ComPtr<IPin>* pin)
{
    if (!filter || !pin)
        return E_POINTER;
    *pin = nullptr;
    ComPtr<IEnumPins> pins;
    HRESULT hr = filter->EnumPins(pins.put());
    if (FAILED(hr))
        return hr;
    if (!pins)
        return E_POINTER;
    bool matched = false;
    ComPtr<IPin> candidate;
    while (pins->Next(1, candidate.put(), nullptr) == S_OK) {
        bool matches = false;
        hr = PinMatchesState(candidate.get(), connected, direction, &matches);
        if (FAILED(hr))
            break;
        if (matches) {
            *pin = std::move(candidate);
            matched = true;
            break;
        }
    }
    // If a pin's own call fails, the walk stops and the caller gets VFW_E_NOT_FOUND in place of
    // that status.
    return matched ? hr : VFW_E_NOT_FOUND;
}

HRESULT PinMatchesState(IPin* pin, bool connected, PIN_DIRECTION direction, bool* matches)
{
    if (!pin || !matches)
        return E_POINTER;
    ComPtr<IPin> peer;
    HRESULT hr = pin->ConnectedTo(peer.put());
    bool isConnected = true;
    // Being unconnected is an answer here and not an error, so the status becomes S_OK.
    if (hr == VFW_E_NOT_CONNECTED) {
        isConnected = false;
        hr = S_OK;
    } else if (FAILED(hr)) {
        return hr;
    }
    peer = nullptr;
    bool answer = false;
    // The direction is asked only when the state fits. A connected output pin, tested for a
    // connected input, passes this test but yields false below.
    if (isConnected == connected) {
        PIN_DIRECTION actual = PINDIR_INPUT;
        hr = pin->QueryDirection(&actual);
        if (FAILED(hr))
            return hr;
        answer = actual == direction;
    }
    *matches = answer;
    return hr;
}

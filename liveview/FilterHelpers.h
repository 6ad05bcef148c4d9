// Graph helpers shared by the renderer strategies: creating a filter into a graph, and pruning it.
#pragma once

#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/GraphInterfaces.h"

// Creates a filter of class clsid and adds it to graph under name. On success *filter gets a
// reference the caller owns; otherwise it is left empty. E_POINTER without graph or filter.
HRESULT CreateAndAddFilter(REFCLSID clsid, IGraphBuilder* graph, LPCWSTR name, ComPtr<IBaseFilter>* filter);

// Removes filter from graph unless one of its input pins is connected; *removed tells which.
// The status is that of RemoveFilter when the filter was pruned, else that of the pin search.
HRESULT PruneIfUnconnected(IBaseFilter* filter, IGraphBuilder* graph, bool* removed);

// Finds the first pin of filter in the wanted connected state and direction; *pin gets a
// reference the caller owns. VFW_E_NOT_FOUND when no pin matched.
HRESULT FindPinByState(IBaseFilter* filter, bool connected, PIN_DIRECTION direction, ComPtr<IPin>* pin);

// Tells through *matches whether pin is in the wanted connected state and direction. On a
// failure of the pin's own calls that status comes back and *matches is not written.
HRESULT PinMatchesState(IPin* pin, bool connected, PIN_DIRECTION direction, bool* matches);

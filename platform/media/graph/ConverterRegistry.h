// The converter classes the graph may insert when Render or Connect finds two pins that do not meet.
#pragma once

#include <vector>

#include "platform/media/com/Guid.h"

// Converters are tried in the order they were registered (first registered, first tried).
// Each must be creatable with CoCreateInstance(clsid, ..., IID_IBaseFilter). Thread-safe.
// Registering a class that is already listed keeps its place.
void RegisterConverter(REFCLSID clsid);
// Takes a class off the list (tests that registered a stand-in).
void UnregisterConverter(REFCLSID clsid);
// The list, in priority order.
std::vector<CLSID> RegisteredConverters();

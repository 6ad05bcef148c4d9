// A capture filter on a device node, made where the device layer's headers stay out of the way
// of the interface resources' own names.
#pragma once

#include <string>

#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/GraphInterfaces.h"

// The capture filter of the node at path (as the device search names it), or null.
ComPtr<IBaseFilter> MakeCaptureFilter(const std::string& path, const std::string& card);

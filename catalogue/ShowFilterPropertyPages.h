// ShowFilterPropertyPages: a filter's own property pages in a modal frame.
#pragma once

#include "platform/media/com/Window.h"
#include "platform/media/graph/GraphInterfaces.h"

// Shows the pages of filter in a modal frame over owner, captioned with the filter's name in
// its graph. E_POINTER for a null filter; otherwise the first failing step's status, or the
// frame's.
HRESULT ShowFilterPropertyPages(IBaseFilter* filter, HWND owner);

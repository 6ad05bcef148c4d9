// The modal property frame: a dialog with the tabs of every page of the given objects.
#pragma once

#include <functional>

#include "platform/base/ScopedOverride.h"
#include "platform/media/com/Variant.h"
#include "platform/media/com/Window.h"
#include "platform/media/graph/GraphInterfaces.h"

class QDialog;

// Makes each page class through the class registry, gives it the objects, and shows a modal
// dialog captioned caption over owner, with OK, Cancel and Apply (OK and Apply have every page
// keep its choices). Returns once the dialog is closed: S_OK, or the first
// failing status of making or preparing a page (no dialog is shown then).
HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objects, IUnknown** objectList,
                               ULONG pages, const CLSID* pageClasses, DWORD locale, DWORD reserved, void* reserved2);

namespace property_frame {
// Runs in place of the dialog's modal loop while set; gets the built dialog and returns its
// result. Lets tests look at and drive the frame without blocking.
using Hook = std::function<int(QDialog& dialog)>;

// Puts a value in the seam and returns the one it replaced.
Hook SwapHook(Hook value);
using ScopedHook = ScopedOverride<Hook, &SwapHook>;
} // namespace property_frame

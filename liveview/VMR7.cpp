// The renderer strategy over the video mixing renderer 7 in windowless mode.
#include "liveview/VMR7.h"

#include "liveview/WindowlessVmr.h"

// Draws the video through the video mixing renderer 7 by handing its interface types and constants
// to the shared windowless steps. The windowless control is the only state: it is set by a
// complete attach, and the other operations do nothing without it.
bool VMR7::IsConfigured()
{
    return static_cast<bool>(m_pWindowlessControl);
}

HRESULT VMR7::AttachToGraph(IGraphBuilder* graph, HWND window)
{
    return windowless_vmr::Attach<IVMRFilterConfig>(CLSID_VideoMixingRenderer, L"VMR-7", graph, window,
                                                     VMRMode_Windowless, VMR_ARMODE_LETTER_BOX,
                                                     &m_pWindowlessControl);
}

// The control is cleared only if the filter was removed; a connected renderer keeps it.
HRESULT VMR7::DropIfUnconnected(IGraphBuilder* graph)
{
    return windowless_vmr::Drop(graph, &m_pWindowlessControl);
}

HRESULT VMR7::SetVideoRect(HWND window, const RECT* destination)
{
    return windowless_vmr::SetRect(m_pWindowlessControl.get(), window, destination);
}

HRESULT VMR7::RepaintFrame(HWND window, HDC dc)
{
    // The renderer paints into the caller's device context, so window and dc are passed on.
    return m_pWindowlessControl ? m_pWindowlessControl->RepaintVideo(window, dc) : S_OK;
}

HRESULT VMR7::NotifyDisplayModeChange()
{
    return m_pWindowlessControl ? m_pWindowlessControl->DisplayModeChanged() : S_OK;
}

// The renderer strategy over the video mixing renderer 9 in windowless mode.
#include "liveview/VMR9.h"

#include "liveview/WindowlessVmr.h"

// Draws the video through the video mixing renderer 9, using the same shared steps with that
// renderer's own configuration and control interfaces. Everything after AttachToGraph goes through
// the one control it stores, and an empty control makes each operation return S_OK.
bool VMR9::IsConfigured()
{
    return static_cast<bool>(m_pWindowlessControl);
}

HRESULT VMR9::AttachToGraph(IGraphBuilder* graph, HWND window)
{
    // Only the configuration type is named; the control type follows from the member passed last.
    return windowless_vmr::Attach<IVMRFilterConfig9>(CLSID_VideoMixingRenderer9, L"VMR-9", graph, window,
                                                     VMR9Mode_Windowless, VMR9ARMode_LetterBox,
                                                     &m_pWindowlessControl);
}

HRESULT VMR9::DropIfUnconnected(IGraphBuilder* graph)
{
    return windowless_vmr::Drop(graph, &m_pWindowlessControl);
}

HRESULT VMR9::SetVideoRect(HWND window, const RECT* destination)
{
    return windowless_vmr::SetRect(m_pWindowlessControl.get(), window, destination);
}

HRESULT VMR9::RepaintFrame(HWND window, HDC dc)
{
    return m_pWindowlessControl ? m_pWindowlessControl->RepaintVideo(window, dc) : S_OK;
}

HRESULT VMR9::NotifyDisplayModeChange()
{
    // A display mode change is passed on to the renderer, which has to rebuild its display
    // resources.
    return m_pWindowlessControl ? m_pWindowlessControl->DisplayModeChanged() : S_OK;
}

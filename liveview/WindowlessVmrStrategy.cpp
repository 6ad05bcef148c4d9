// The windowless mixing renderer strategy, made for VMR7 and VMR9.
#include "liveview/WindowlessVmrStrategy.h"

#include "liveview/ClientRect.h"
#include "liveview/FilterHelpers.h"

// Drives a video mixing renderer in windowless mode, with the interfaces and constants of each VMR
// version supplied by the Interfaces parameter. AttachToGraph configures a new filter and stores
// its windowless control, the pointer the other methods work through. Before that, and again once
// DropIfUnconnected has removed the filter, placement, repaint and display-change calls do nothing
// and return S_OK, and Overlay returns null.
template <class Interfaces>
bool WindowlessVmrStrategy<Interfaces>::IsConfigured()
{
    return static_cast<bool>(m_pWindowlessControl);
}

// The control is kept only when every step succeeded.
template <class Interfaces>
HRESULT WindowlessVmrStrategy<Interfaces>::AttachToGraph(IGraphBuilder* graph, HWND window)
{
    ComPtr<IBaseFilter> filter;
    HRESULT hr = CreateAndAddFilter(Interfaces::kClsid, graph, Interfaces::kGraphName, &filter);
    if (FAILED(hr))
        return hr;
    ComPtr<typename Interfaces::FilterConfig> config;
    hr = filter.As(config);
    if (FAILED(hr))
        return hr;
    // The mode must be set before the filter's pins are connected and before the windowless
    // control below is used.
    hr = config->SetRenderingMode(Interfaces::kWindowlessMode);
    if (FAILED(hr))
        return hr;
    ComPtr<typename Interfaces::WindowlessControl> windowless;
    hr = filter.As(windowless);
    if (FAILED(hr))
        return hr;
    hr = windowless->SetVideoClippingWindow(window);
    if (FAILED(hr))
        return hr;
    hr = windowless->SetAspectRatioMode(Interfaces::kLetterBox);
    if (FAILED(hr))
        return hr;
    m_pWindowlessControl = std::move(windowless);
    return hr;
}

// Prunes the renderer from graph when its input is unconnected, then lets go of the control.
template <class Interfaces>
HRESULT WindowlessVmrStrategy<Interfaces>::DropIfUnconnected(IGraphBuilder* graph)
{
    if (!m_pWindowlessControl)
        return S_OK;
    ComPtr<IBaseFilter> filter;
    HRESULT hr = m_pWindowlessControl.As(filter);
    if (FAILED(hr))
        return hr;
    bool removed = false;
    hr = PruneIfUnconnected(filter.get(), graph, &removed);
    // A renderer still in use leaves removed false, so the control stays and later calls keep
    // reaching it.
    if (removed)
        m_pWindowlessControl = nullptr;
    return hr;
}

template <class Interfaces>
HRESULT WindowlessVmrStrategy<Interfaces>::SetVideoRect(HWND window, const RECT* destination)
{
    if (!m_pWindowlessControl)
        return S_OK;
    // The null source rectangle below selects the whole video picture; only its destination in the
    // window varies.
    const RECT placed = VideoDestination(window, destination);
    return m_pWindowlessControl->SetVideoPosition(nullptr, &placed);
}

template <class Interfaces>
HRESULT WindowlessVmrStrategy<Interfaces>::RepaintFrame(HWND window, HDC dc)
{
    return m_pWindowlessControl ? m_pWindowlessControl->RepaintVideo(window, dc) : S_OK;
}

template <class Interfaces>
HRESULT WindowlessVmrStrategy<Interfaces>::NotifyDisplayModeChange()
{
    return m_pWindowlessControl ? m_pWindowlessControl->DisplayModeChanged() : S_OK;
}

// The control is an interface of the renderer filter, which gives the overlay too.
template <class Interfaces>
ComPtr<IVideoOverlay> WindowlessVmrStrategy<Interfaces>::Overlay()
{
    // Stays null if the query fails, so callers must check it.
    ComPtr<IVideoOverlay> overlay;
    if (m_pWindowlessControl)
        m_pWindowlessControl.As(overlay);
    return overlay;
}

// The member bodies are visible only in this file, so another Interfaces type needs its own
// instantiation here to link.
template class WindowlessVmrStrategy<Vmr7Interfaces>;
template class WindowlessVmrStrategy<Vmr9Interfaces>;

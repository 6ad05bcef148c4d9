// The renderer strategy over the enhanced video renderer, driven through its display control.
#include "liveview/EVR.h"

#include "liveview/ClientRect.h"
#include "liveview/FilterHelpers.h"

// Builds the enhanced video renderer into a caller's graph and passes placement and repaints on to
// its display control. AttachToGraph stores the filter and the control together at its end, and
// DropIfUnconnected clears them together, so a set control stands for a renderer that finished its
// setup. Without one, placement and repaint do nothing and return S_OK.
EVR::~EVR()
{
    // The filter goes first, then its display control.
    m_pRendererFilter = nullptr;
    m_pDisplayControl = nullptr;
}

bool EVR::IsConfigured() { return static_cast<bool>(m_pDisplayControl); }

HRESULT EVR::AttachToGraph(IGraphBuilder* graph, HWND window)
{
    ComPtr<IBaseFilter> filter;
    HRESULT hr = CreateAndAddFilter(CLSID_EnhancedVideoRenderer, graph, L"EVR", &filter);
    if (FAILED(hr))
        return hr;
    ComPtr<IMFGetService> service;
    hr = filter.As(service);
    if (FAILED(hr))
        return hr;
    ComPtr<IMFVideoDisplayControl> display;
    hr = service->GetService(MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, display.put_void());
    if (FAILED(hr))
        return hr;
    hr = display->SetVideoWindow(window);
    if (FAILED(hr))
        return hr;
    // The picture keeps its shape inside the rectangle: 640x480 placed in 1280x720 is drawn
    // 960x720 with bars at the sides.
    hr = display->SetAspectRatioMode(MFVideoARMode_PreservePicture);
    if (FAILED(hr))
        return hr;
    // The members are set only after the last step that can fail, so a failed attach leaves
    // IsConfigured unchanged.
    m_pDisplayControl = std::move(display);
    m_pRendererFilter = std::move(filter);
    return hr;
}

HRESULT EVR::DropIfUnconnected(IGraphBuilder* graph)
{
    if (!m_pRendererFilter)
        return S_OK;
    bool removed = false;
    const HRESULT hr = PruneIfUnconnected(m_pRendererFilter.get(), graph, &removed);
    // The flag decides, not hr, which may be the status of the pin search.
    if (removed) {
        m_pRendererFilter = nullptr;
        m_pDisplayControl = nullptr;
    }
    return hr;
}

HRESULT EVR::SetVideoRect(HWND window, const RECT* destination)
{
    if (!m_pDisplayControl)
        return S_OK;
    const RECT placed = VideoDestination(window, destination);
    // A null source rectangle selects the whole picture.
    return m_pDisplayControl->SetVideoPosition(nullptr, &placed);
}

HRESULT EVR::RepaintFrame(HWND, HDC) { return m_pDisplayControl ? m_pDisplayControl->RepaintVideo() : S_OK; }

HRESULT EVR::NotifyDisplayModeChange() { return S_OK; }

ComPtr<IVideoOverlay> EVR::Overlay()
{
    ComPtr<IVideoOverlay> overlay;
    if (m_pRendererFilter)
        m_pRendererFilter.As(overlay);
    return overlay;
}

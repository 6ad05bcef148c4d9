// The steps VMR9 and VMR7 share, written once over their configuration and windowless interfaces.
#pragma once

#include "liveview/ClientRect.h"
#include "liveview/FilterHelpers.h"
#include "platform/media/render/RendererInterfaces.h"

namespace windowless_vmr {

// Creates the renderer into graph, sets it windowless with window as its clipping window and
// letterboxing; *control gets the windowless control only when every step succeeded.
template <class Config, class Control>
HRESULT Attach(REFCLSID clsid, LPCWSTR name, IGraphBuilder* graph, HWND window, DWORD windowlessMode,
               DWORD letterBox, ComPtr<Control>* control)
{
    ComPtr<IBaseFilter> filter;
    HRESULT hr = CreateAndAddFilter(clsid, graph, name, &filter);
    if (FAILED(hr))
        return hr;
    ComPtr<Config> config;
    hr = filter.As(config);
    if (FAILED(hr))
        return hr;
    hr = config->SetRenderingMode(windowlessMode);
    if (FAILED(hr))
        return hr;
    ComPtr<Control> windowless;
    hr = filter.As(windowless);
    if (FAILED(hr))
        return hr;
    hr = windowless->SetVideoClippingWindow(window);
    if (FAILED(hr))
        return hr;
    hr = windowless->SetAspectRatioMode(letterBox);
    if (FAILED(hr))
        return hr;
    *control = std::move(windowless);
    return hr;
}

// Prunes the renderer behind control from graph when its input is unconnected, then lets go of
// the control.
template <class Control>
HRESULT Drop(IGraphBuilder* graph, ComPtr<Control>* control)
{
    if (!*control)
        return S_OK;
    ComPtr<IBaseFilter> filter;
    HRESULT hr = control->As(filter);
    if (FAILED(hr))
        return hr;
    bool removed = false;
    hr = PruneIfUnconnected(filter.get(), graph, &removed);
    if (removed)
        *control = nullptr;
    return hr;
}

template <class Control>
HRESULT SetRect(Control* control, HWND window, const RECT* destination)
{
    if (!control)
        return S_OK;
    const RECT client = ClientRectOf(window);
    if (!destination)
        destination = &client;
    return control->SetVideoPosition(nullptr, destination);
}

} // namespace windowless_vmr

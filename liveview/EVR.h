// The renderer strategy over the enhanced video renderer, driven through its display control.
#pragma once

#include "liveview/BaseVideoRenderer.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/render/RendererInterfaces.h"

class EVR final : public BaseVideoRenderer {
public:
    EVR() = default;
    ~EVR() override;

    bool IsConfigured() override;
    HRESULT AttachToGraph(IGraphBuilder* graph, HWND window) override;
    HRESULT DropIfUnconnected(IGraphBuilder* graph) override;
    HRESULT SetVideoRect(HWND window, const RECT* destination) override;
    // The display control repaints on its own: window and dc are not needed.
    HRESULT RepaintFrame(HWND window, HDC dc) override;
    HRESULT NotifyDisplayModeChange() override;
    ComPtr<IVideoOverlay> Overlay() override;

private:
    ComPtr<IBaseFilter> m_pRendererFilter;
    ComPtr<IMFVideoDisplayControl> m_pDisplayControl;
};

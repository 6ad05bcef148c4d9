// The renderer strategy over the video mixing renderer 9 in windowless mode.
#pragma once

#include "liveview/BaseVideoRenderer.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/render/RendererInterfaces.h"

class VMR9 final : public BaseVideoRenderer {
public:
    VMR9() = default;

    bool IsConfigured() override;
    HRESULT AttachToGraph(IGraphBuilder* graph, HWND window) override;
    HRESULT DropIfUnconnected(IGraphBuilder* graph) override;
    HRESULT SetVideoRect(HWND window, const RECT* destination) override;
    HRESULT RepaintFrame(HWND window, HDC dc) override;
    HRESULT NotifyDisplayModeChange() override;

private:
    // The graph holds the filter; this control is an interface of that same object.
    ComPtr<IVMRWindowlessControl9> m_pWindowlessControl;
};

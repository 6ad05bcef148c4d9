// VMR7 and VMR9: one renderer strategy over either video mixing renderer in windowless mode.
#pragma once

#include "liveview/BaseVideoRenderer.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/render/RendererInterfaces.h"

// What sets the two mixing renderers apart: their class, their name in the graph, their
// configuration and windowless interfaces and those interfaces' mode values.
struct Vmr7Interfaces {
    using FilterConfig = IVMRFilterConfig;
    using WindowlessControl = IVMRWindowlessControl;
    static constexpr CLSID kClsid = CLSID_VideoMixingRenderer;
    static constexpr LPCWSTR kGraphName = L"VMR-7";
    static constexpr DWORD kWindowlessMode = VMRMode_Windowless;
    static constexpr DWORD kLetterBox = VMR_ARMODE_LETTER_BOX;
};

struct Vmr9Interfaces {
    using FilterConfig = IVMRFilterConfig9;
    using WindowlessControl = IVMRWindowlessControl9;
    static constexpr CLSID kClsid = CLSID_VideoMixingRenderer9;
    static constexpr LPCWSTR kGraphName = L"VMR-9";
    static constexpr DWORD kWindowlessMode = VMR9Mode_Windowless;
    static constexpr DWORD kLetterBox = VMR9ARMode_LetterBox;
};

// The renderer is created windowless, letterboxed, clipped to the window it is attached to;
// placement, repaints and display changes go through its windowless control.
template <class Interfaces>
class WindowlessVmrStrategy final : public BaseVideoRenderer {
public:
    WindowlessVmrStrategy() = default;

    bool IsConfigured() override;
    HRESULT AttachToGraph(IGraphBuilder* graph, HWND window) override;
    HRESULT DropIfUnconnected(IGraphBuilder* graph) override;
    HRESULT SetVideoRect(HWND window, const RECT* destination) override;
    HRESULT RepaintFrame(HWND window, HDC dc) override;
    HRESULT NotifyDisplayModeChange() override;
    ComPtr<IVideoOverlay> Overlay() override;

private:
    // The graph holds the filter; this control is an interface of that same object.
    ComPtr<typename Interfaces::WindowlessControl> m_pWindowlessControl;
};

// Both are made once, in WindowlessVmrStrategy.cpp.
extern template class WindowlessVmrStrategy<Vmr7Interfaces>;
extern template class WindowlessVmrStrategy<Vmr9Interfaces>;

using VMR7 = WindowlessVmrStrategy<Vmr7Interfaces>;
using VMR9 = WindowlessVmrStrategy<Vmr9Interfaces>;

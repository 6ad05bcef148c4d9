// The video mixing renderers: filter configuration and windowless control over the renderer.
#pragma once

#include <memory>

#include "platform/media/render/RendererInterfaces.h"
#include "platform/media/render/VideoRenderer.h"

// Config is IVMRFilterConfig9 or IVMRFilterConfig, Control the matching windowless control.
// Until windowless mode is chosen the renderer opens a window of its own at connection, and
// the control's calls fail with VFW_E_WRONG_STATE.
template <class Config, class Control>
class WindowlessVideoRenderer final : public VideoRenderer, public Config, public Control {
public:
    static constexpr DWORD kWindowed = 1;
    static constexpr DWORD kWindowless = 2;
    static constexpr DWORD kRenderless = 4;

    WindowlessVideoRenderer(LPCWSTR name, REFCLSID clsid, std::unique_ptr<VideoSurface> surface)
        : VideoRenderer(name, clsid, std::move(surface), WindowPolicy::OwnWhenNone)
    {
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == Config::kIid) {
            *object = static_cast<Config*>(this);
        } else if (iid == Control::kIid) {
            *object = static_cast<Control*>(this);
        } else {
            return VideoRenderer::QueryInterface(iid, object);
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return VideoRenderer::AddRef(); }
    ULONG Release() override { return VideoRenderer::Release(); }

    // Config
    HRESULT SetRenderingMode(DWORD mode) override
    {
        if (mode != kWindowed && mode != kWindowless && mode != kRenderless)
            return E_INVALIDARG;
        // The mode is fixed once the input is connected.
        if (IsInputConnected())
            return VFW_E_WRONG_STATE;
        if (mode == kRenderless)
            return E_NOTIMPL;
        m_mode = mode;
        SetWindowPolicy(mode == kWindowless ? WindowPolicy::GivenOnly : WindowPolicy::OwnWhenNone);
        return S_OK;
    }
    HRESULT GetRenderingMode(DWORD* mode) override
    {
        if (!mode)
            return E_POINTER;
        *mode = m_mode;
        return S_OK;
    }

    // Control
    HRESULT GetNativeVideoSize(LONG* width, LONG* height, LONG* arWidth, LONG* arHeight) override
    {
        if (!width && !height && !arWidth && !arHeight)
            return E_POINTER;
        const SIZE size = NativeSize();
        if (width)
            *width = size.cx;
        if (height)
            *height = size.cy;
        // Square pixels: the aspect ratio is the frame's own.
        if (arWidth)
            *arWidth = size.cx;
        if (arHeight)
            *arHeight = size.cy;
        return S_OK;
    }
    HRESULT SetVideoPosition(const RECT* source, const RECT* destination) override
    {
        return Windowless() ? SetPosition(source, destination) : VFW_E_WRONG_STATE;
    }
    HRESULT GetVideoPosition(RECT* source, RECT* destination) override
    {
        return Windowless() ? GetPosition(source, destination) : VFW_E_WRONG_STATE;
    }
    HRESULT SetAspectRatioMode(DWORD mode) override
    {
        if (!Windowless())
            return VFW_E_WRONG_STATE;
        if (mode != VMR_ARMODE_NONE && mode != VMR_ARMODE_LETTER_BOX)
            return E_INVALIDARG;
        SetKeepAspect(mode == VMR_ARMODE_LETTER_BOX);
        return S_OK;
    }
    HRESULT GetAspectRatioMode(DWORD* mode) override
    {
        if (!mode)
            return E_POINTER;
        if (!Windowless())
            return VFW_E_WRONG_STATE;
        *mode = KeepAspect() ? VMR_ARMODE_LETTER_BOX : VMR_ARMODE_NONE;
        return S_OK;
    }
    HRESULT SetVideoClippingWindow(HWND window) override
    {
        if (!Windowless())
            return VFW_E_WRONG_STATE;
        if (!window)
            return E_INVALIDARG;
        return AttachWindow(window);
    }
    HRESULT RepaintVideo(HWND, HDC) override { return Windowless() ? Repaint() : VFW_E_WRONG_STATE; }
    // The surfaces keep nothing that depends on the display mode: drawing again is enough.
    HRESULT DisplayModeChanged() override
    {
        if (!Windowless())
            return VFW_E_WRONG_STATE;
        Repaint();
        return S_OK;
    }
    // The bands around the picture are always black.
    HRESULT SetBorderColor(COLORREF) override { return E_NOTIMPL; }

private:
    ~WindowlessVideoRenderer() override = default;
    bool Windowless() const { return m_mode == kWindowless; }

    DWORD m_mode = kWindowed;
};

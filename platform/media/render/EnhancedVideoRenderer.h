// The enhanced video renderer: the OpenGL path behind a display control given as a service.
#pragma once

#include <memory>

#include "platform/media/render/RendererInterfaces.h"
#include "platform/media/render/VideoRenderer.h"

class EnhancedVideoRenderer final : public VideoRenderer, public IMFGetService, public IMFVideoDisplayControl {
public:
    explicit EnhancedVideoRenderer(std::unique_ptr<VideoSurface> surface);

    // The display control is reached through GetService only, not by a direct query.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return VideoRenderer::AddRef(); }
    ULONG Release() override { return VideoRenderer::Release(); }

    // Hands out a reference to the display control for MR_VIDEO_RENDER_SERVICE.
    HRESULT GetService(REFGUID service, REFIID iid, void** object) override;

    HRESULT GetNativeVideoSize(SIZE* video, SIZE* aspectRatio) override;
    HRESULT SetVideoPosition(const MFVideoNormalizedRect* source, const RECT* destination) override;
    HRESULT GetVideoPosition(MFVideoNormalizedRect* source, RECT* destination) override;
    HRESULT SetAspectRatioMode(DWORD mode) override;
    HRESULT GetAspectRatioMode(DWORD* mode) override;
    HRESULT SetVideoWindow(HWND window) override;
    HRESULT GetVideoWindow(HWND* window) override;
    HRESULT RepaintVideo() override;

private:
    ~EnhancedVideoRenderer() override = default;

    MFVideoNormalizedRect m_source{0.0f, 0.0f, 1.0f, 1.0f};
    DWORD m_aspectMode = MFVideoARMode_PreservePicture;
};

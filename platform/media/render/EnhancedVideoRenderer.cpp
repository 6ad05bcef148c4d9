// The enhanced video renderer's service and display control.
#include "platform/media/render/EnhancedVideoRenderer.h"

#include <cmath>

namespace {
// Exact comparison is enough: 0 and 1 have exact float values, and a rectangle even slightly
// smaller has to count as a crop.
bool IsWholeFrame(const MFVideoNormalizedRect& r)
{
    return r.left == 0.0f && r.top == 0.0f && r.right == 1.0f && r.bottom == 1.0f;
}
} // namespace

EnhancedVideoRenderer::EnhancedVideoRenderer(std::unique_ptr<VideoSurface> surface)
    : VideoRenderer(L"Enhanced Video Renderer", CLSID_EnhancedVideoRenderer, std::move(surface),
                    WindowPolicy::GivenOnly)
{
}

HRESULT EnhancedVideoRenderer::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    return QueryAddedInterface<IMFGetService>(this, iid, object) ? S_OK : VideoRenderer::QueryInterface(iid, object);
}

HRESULT EnhancedVideoRenderer::GetService(REFGUID service, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The service is checked before the interface, so an unknown service gets this error even when
    // the display control's own id is asked for.
    if (!(service == MR_VIDEO_RENDER_SERVICE))
        return MF_E_UNSUPPORTED_SERVICE;
    if (!(iid == IMFVideoDisplayControl::kIid))
        return E_NOINTERFACE;
    *object = static_cast<IMFVideoDisplayControl*>(this);
    // The reference belongs to the caller, who must release it.
    AddRef();
    return S_OK;
}

HRESULT EnhancedVideoRenderer::GetNativeVideoSize(SIZE* video, SIZE* aspectRatio)
{
    // Either pointer may be null when the caller wants just the other value; a call that asks for
    // neither is refused.
    if (!video && !aspectRatio)
        return E_POINTER;
    const SIZE size = NativeSize();
    if (video)
        *video = size;
    if (aspectRatio)
        *aspectRatio = size; // square pixels
    return S_OK;
}

HRESULT EnhancedVideoRenderer::SetVideoPosition(const MFVideoNormalizedRect* source, const RECT* destination)
{
    if (!source && !destination)
        return E_POINTER;
    // Declared outside the block below because sourcePixels may point to it until SetPosition is
    // called.
    RECT pixels{};
    const RECT* sourcePixels = nullptr;
    if (source) {
        const MFVideoNormalizedRect& s = *source;
        // The test is written as a negated "all hold" so that a NaN edge, which fails every
        // comparison, is refused along with empty, reversed and out-of-range rectangles.
        if (!(s.left >= 0.0f && s.top >= 0.0f && s.right <= 1.0f && s.bottom <= 1.0f && s.left < s.right &&
              s.top < s.bottom))
            return E_INVALIDARG;
        if (!IsWholeFrame(s)) {
            const SIZE native = NativeSize();
            // Normalised edges can't become pixels until the frame size is known.
            if (native.cx <= 0)
                return VFW_E_NOT_CONNECTED;
            // Each edge is rounded on its own, so two crops sharing an edge meet at the same
            // pixel. At a native width of 640, left 0.25 and right 0.75 give 160 and 480.
            pixels = RECT{static_cast<LONG>(std::lround(s.left * static_cast<float>(native.cx))),
                          static_cast<LONG>(std::lround(s.top * static_cast<float>(native.cy))),
                          static_cast<LONG>(std::lround(s.right * static_cast<float>(native.cx))),
                          static_cast<LONG>(std::lround(s.bottom * static_cast<float>(native.cy)))};
            sourcePixels = &pixels;
        }
    }
    const HRESULT hr = sourcePixels || destination ? SetPosition(sourcePixels, destination) : S_OK;
    // Stored only after success, so a refused call leaves the rectangle that GetVideoPosition
    // reports as it was.
    if (SUCCEEDED(hr) && source)
        m_source = *source;
    return hr;
}

HRESULT EnhancedVideoRenderer::GetVideoPosition(MFVideoNormalizedRect* source, RECT* destination)
{
    if (!source || !destination)
        return E_POINTER;
    *source = m_source;
    // The source comes from m_source as the caller gave it, without the pixel rounding; only the
    // destination is asked of the base class.
    return GetPosition(nullptr, destination);
}

HRESULT EnhancedVideoRenderer::SetAspectRatioMode(DWORD mode)
{
    // Flags beyond preserving the picture (for example non-linear stretching) are not drawn.
    if (mode & ~MFVideoARMode_PreservePicture)
        return E_INVALIDARG;
    // Just 0 or the preserve flag gets this far, so the comparison below covers both cases.
    m_aspectMode = mode;
    SetKeepAspect(mode == MFVideoARMode_PreservePicture);
    return S_OK;
}

HRESULT EnhancedVideoRenderer::GetAspectRatioMode(DWORD* mode)
{
    if (!mode)
        return E_POINTER;
    *mode = m_aspectMode;
    return S_OK;
}

HRESULT EnhancedVideoRenderer::SetVideoWindow(HWND window)
{
    if (!window)
        return E_INVALIDARG;
    return AttachWindow(window);
}

HRESULT EnhancedVideoRenderer::GetVideoWindow(HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = AttachedWindow();
    return S_OK;
}

HRESULT EnhancedVideoRenderer::RepaintVideo() { return Repaint(); }

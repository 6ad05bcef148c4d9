// A stand-in video renderer with every configuration interface the strategies call.
#include "tests/fakes/StandInRenderer.h"

// Answers the renderer's configuration calls by storing what it is given in public fields, which a
// test sets up beforehand and reads afterwards. Interface queries are refused here first and only
// then passed to QueryListed, so the class can implement an interface and still hide it. The
// windowless controls and the display control write the same window, destination,
// sourceWasWholeFrame and repaints, so a test reads one place whichever route was used. The
// display control is reached by asking for IMFGetService and then calling GetService. An injected
// failure status returns before anything is stored.
HRESULT StandInRenderer::QueryInterface(REFIID iid, void** object)
{
    if (!givesWindowlessControl && (iid == IVMRWindowlessControl9::kIid || iid == IVMRWindowlessControl::kIid)) {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    // The display control comes only through GetService, as the enhanced renderer gives it.
    if (iid == IMFVideoDisplayControl::kIid) {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    return QueryListed(iid, object);
}

HRESULT StandInRenderer::SetRenderingMode(DWORD mode)
{
    if (FAILED(renderingModeStatus))
        return renderingModeStatus;
    renderingMode = mode;
    return S_OK;
}

HRESULT StandInRenderer::GetRenderingMode(DWORD* mode)
{
    // A mode that was never set reads as 0 here; the optional field itself tells the two apart.
    if (!mode)
        return E_POINTER;
    *mode = renderingMode.value_or(0);
    return S_OK;
}

HRESULT StandInRenderer::GetNativeVideoSize(LONG* width, LONG* height, LONG* arWidth, LONG* arHeight)
{
    for (LONG* p : {width, height, arWidth, arHeight})
        if (p)
            *p = 0;
    return S_OK;
}

HRESULT StandInRenderer::SetVideoPosition(const RECT* source, const RECT* dest)
{
    // A null source stands for the whole frame. Only that fact is kept, not the rectangle, so
    // GetVideoPosition gives back an empty source.
    sourceWasWholeFrame = source == nullptr;
    // A null destination keeps the rectangle from the call before.
    if (dest)
        destination = *dest;
    return S_OK;
}

HRESULT StandInRenderer::GetVideoPosition(RECT* source, RECT* dest)
{
    if (source)
        *source = RECT{};
    if (dest)
        *dest = destination.value_or(RECT{});
    return S_OK;
}

HRESULT StandInRenderer::SetAspectRatioMode(DWORD mode)
{
    if (FAILED(aspectRatioStatus))
        return aspectRatioStatus;
    aspectRatioMode = mode;
    return S_OK;
}

HRESULT StandInRenderer::GetAspectRatioMode(DWORD* mode)
{
    if (!mode)
        return E_POINTER;
    *mode = aspectRatioMode.value_or(0);
    return S_OK;
}

HRESULT StandInRenderer::SetVideoClippingWindow(HWND w)
{
    if (FAILED(clippingWindowStatus))
        return clippingWindowStatus;
    window = w;
    return S_OK;
}

HRESULT StandInRenderer::RepaintVideo(HWND w, HDC dc)
{
    ++repaints;
    repaintWindow = w;
    repaintDc = dc;
    return S_OK;
}

HRESULT StandInRenderer::DisplayModeChanged()
{
    ++displayModeChanges;
    return S_OK;
}

HRESULT StandInRenderer::SetBorderColor(COLORREF) { return S_OK; }

HRESULT StandInRenderer::GetService(REFGUID service, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Checked after the output is cleared and before the service and interface are compared, so an
    // injected failure hides even a wrong request.
    if (FAILED(getServiceStatus))
        return getServiceStatus;
    if (!(service == MR_VIDEO_RENDER_SERVICE) || !(iid == IID_IMFVideoDisplayControl))
        return E_NOINTERFACE;
    *object = static_cast<IMFVideoDisplayControl*>(this);
    // The cast hands out a raw pointer, so the caller's reference has to be added by hand.
    AddRef();
    return S_OK;
}

HRESULT StandInRenderer::GetNativeVideoSize(SIZE* video, SIZE* aspectRatio)
{
    if (video)
        *video = SIZE{};
    if (aspectRatio)
        *aspectRatio = SIZE{};
    return S_OK;
}

HRESULT StandInRenderer::SetVideoPosition(const MFVideoNormalizedRect* source, const RECT* dest)
{
    sourceWasWholeFrame = source == nullptr;
    if (dest)
        destination = *dest;
    return S_OK;
}

HRESULT StandInRenderer::GetVideoPosition(MFVideoNormalizedRect* source, RECT* dest)
{
    // The whole frame in normalized coordinates, whatever source SetVideoPosition was given.
    if (source)
        *source = MFVideoNormalizedRect{0, 0, 1, 1};
    if (dest)
        *dest = destination.value_or(RECT{});
    return S_OK;
}

HRESULT StandInRenderer::SetVideoWindow(HWND w)
{
    // Shares its status with SetVideoClippingWindow, so one injected failure refuses the window on
    // both routes.
    if (FAILED(clippingWindowStatus))
        return clippingWindowStatus;
    window = w;
    return S_OK;
}

HRESULT StandInRenderer::GetVideoWindow(HWND* w)
{
    if (!w)
        return E_POINTER;
    *w = window;
    return S_OK;
}

HRESULT StandInRenderer::RepaintVideo()
{
    // Adds to the same count as the windowless repaint, but leaves repaintWindow and repaintDc as
    // they were.
    ++repaints;
    return S_OK;
}

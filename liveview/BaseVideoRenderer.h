// The renderer strategy interface through which the camera view drives one video renderer.
#pragma once

#include "platform/media/com/ComPtr.h"
#include "platform/media/com/Window.h"
#include "platform/media/graph/GraphInterfaces.h"
#include "platform/media/render/VideoOverlay.h"

// A strategy is empty until AttachToGraph succeeds; on an empty strategy every operation but
// AttachToGraph does nothing and returns S_OK. User-interface thread only.
class BaseVideoRenderer {
public:
    virtual ~BaseVideoRenderer() = default;

    // True while the strategy holds its display interface.
    virtual bool IsConfigured() = 0;
    // Creates the renderer filter, adds it to graph and sets it to draw into window, windowless,
    // keeping the picture's aspect ratio.
    virtual HRESULT AttachToGraph(IGraphBuilder* graph, HWND window) = 0;
    // Removes the renderer from graph when its input is not connected; the strategy is then empty.
    virtual HRESULT DropIfUnconnected(IGraphBuilder* graph) = 0;
    // Scales the video to destination, or to window's client rectangle when destination is null.
    virtual HRESULT SetVideoRect(HWND window, const RECT* destination) = 0;
    virtual HRESULT RepaintFrame(HWND window, HDC dc) = 0;
    virtual HRESULT NotifyDisplayModeChange() = 0;
    // The renderer's statistics band and counts (a new reference); none while empty or when
    // the renderer has no overlay.
    virtual ComPtr<IVideoOverlay> Overlay() = 0;

protected:
    BaseVideoRenderer() = default;
    BaseVideoRenderer(const BaseVideoRenderer&) = delete;
    BaseVideoRenderer& operator=(const BaseVideoRenderer&) = delete;
};

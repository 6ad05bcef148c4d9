// Helpers for the renderer tests: a windowless renderer in a window, frames in, pixels out.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QWidget>

#include "platform/media/com/ComPtr.h"
#include "platform/media/render/RendererInterfaces.h"
#include "platform/media/render/VideoRenderer.h"
#include "tests/fakes/ColourBars.h"
#include "tests/fakes/TestPushSource.h"

enum class RendererKind { Enhanced, Mixing9, Mixing7 };

std::string KindName(RendererKind kind);
CLSID ClassOf(RendererKind kind);
// The media type a test source offers a renderer for the format: 25 frames per second.
MediaType VideoTypeOf(const VideoFormat& format);

// One renderer made by its class, configured windowless inside a top-level window of its
// own, with a connected test source.
class RendererHarness {
public:
    RendererHarness(RendererKind kind, const VideoFormat& format, int width, int height);
    ~RendererHarness();

    // Empty when all went well; what failed otherwise.
    const std::string& Error() const { return m_error; }
    QWidget& Window() { return *m_window; }
    IBaseFilter* Filter() { return m_filter.get(); }
    VideoRenderer& Renderer();

    // Sets the destination rectangle as the camera view does (client coordinates).
    HRESULT SetDestination(const RECT& dest);
    // Runs both filters, with no clock (every frame at once).
    HRESULT Run();
    HRESULT Stop();
    // Sends one frame on the calling thread, stamped from start or unstamped; the renderer's status.
    HRESULT Send(const std::vector<BYTE>& frame, std::optional<REFERENCE_TIME> start = std::nullopt);
    // Sends frames from another thread and waits until the widget has drawn one of them.
    bool StreamAndWait(int frames);
    // The window's pixels as the X server has them, saved under /tmp/vidmo-shots/name.png.
    QImage Screenshot(const std::string& name);

private:
    RendererKind m_kind;
    VideoFormat m_format;
    std::unique_ptr<QWidget> m_window;
    ComPtr<IBaseFilter> m_filter;
    ComPtr<TestPushSource> m_source;
    ComPtr<IVMRWindowlessControl9> m_vmr9;
    ComPtr<IVMRWindowlessControl> m_vmr7;
    ComPtr<IMFVideoDisplayControl> m_evr;
    std::string m_error;
};

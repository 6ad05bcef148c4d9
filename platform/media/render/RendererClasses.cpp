// Registration of the video renderers, each failing where its drawing path cannot run.
#include "platform/media/render/RendererClasses.h"

#include <QApplication>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/render/BackingStoreVideoSurface.h"
#include "platform/media/render/EnhancedVideoRenderer.h"
#include "platform/media/render/GlVideoSurface.h"
#include "platform/media/render/RasterVideoSurface.h"
#include "platform/media/render/RendererInterfaces.h"
#include "platform/media/render/WindowlessVideoRenderer.h"
#include "platform/media/render/X11ShmVideoSurface.h"

namespace {
using VideoMixingRenderer9 = WindowlessVideoRenderer<IVMRFilterConfig9, IVMRWindowlessControl9>;
using VideoMixingRenderer7 = WindowlessVideoRenderer<IVMRFilterConfig, IVMRWindowlessControl>;

// The drawing paths put child widgets into windows, which needs a QApplication; a plain
// QCoreApplication or QGuiApplication fails the cast, and so does having no application at all.
bool HasWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// The parameter holds its own reference until the return. When the filter lacks the interface
// asked for, that reference is the last and the new filter is destroyed here; on success the
// caller's reference keeps it alive.
template <class Filter>
HRESULT Hand(ComPtr<Filter> filter, REFIID iid, void** object)
{
    return filter->QueryInterface(iid, object);
}

HRESULT MakeEnhanced(REFIID iid, void** object)
{
    // The order matters: without a QApplication the OpenGL test is not reached.
    if (!HasWidgets() || !GlVideoSurface::IsSupported())
        return E_FAIL;
    return Hand(MakeCom<EnhancedVideoRenderer>(std::make_unique<GlVideoSurface>()), iid, object);
}

HRESULT MakeMixing9(REFIID iid, void** object)
{
    if (!HasWidgets())
        return E_FAIL;
    return Hand(MakeCom<VideoMixingRenderer9>(L"Video Mixing Renderer 9", CLSID_VideoMixingRenderer9,
                                              std::make_unique<RasterVideoSurface>()),
                iid, object);
}

HRESULT MakeMixing7(REFIID iid, void** object)
{
    if (!HasWidgets())
        return E_FAIL;
    // On Wayland the same idea takes the compositor's form: shared-memory buffers of a child
    // window, in the pane as on X11.
    std::unique_ptr<VideoSurface> surface = X11ShmVideoSurface::Create();
    // Tried only after the shared-memory surface came back null. The prefix test also takes names
    // such as "wayland-egl".
    if (!surface && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        surface = std::make_unique<BackingStoreVideoSurface>();
    // On a platform with neither path, such as "offscreen", creation fails before a filter is
    // built.
    if (!surface)
        return E_FAIL;
    return Hand(MakeCom<VideoMixingRenderer7>(L"Video Mixing Renderer", CLSID_VideoMixingRenderer, std::move(surface)),
                iid, object);
}

HRESULT MakeDefault(REFIID iid, void** object)
{
    if (!HasWidgets())
        return E_FAIL;
    // With this policy a connection made on the UI thread opens a top-level window if none was
    // given.
    return Hand(MakeCom<VideoRenderer>(L"Video Renderer", CLSID_VideoRenderer, std::make_unique<RasterVideoSurface>(),
                                       VideoRenderer::WindowPolicy::OwnWhenNone),
                iid, object);
}
} // namespace

void RegisterRendererClasses()
{
    // Only the functions are passed on here, so registration may run before the QApplication
    // exists; the tests run when a function is called to make a filter.
    class_registry::Register(CLSID_EnhancedVideoRenderer, MakeEnhanced);
    class_registry::Register(CLSID_VideoMixingRenderer9, MakeMixing9);
    class_registry::Register(CLSID_VideoMixingRenderer, MakeMixing7);
    class_registry::Register(CLSID_VideoRenderer, MakeDefault);
}

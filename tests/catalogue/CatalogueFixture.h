// What the catalogue's tests share: the main window's two panes, and stand-ins for the classes a
// viewing session makes.
#pragma once

#include "catalogue/ManagerView.h"
#include "liveview/CameraView.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/framework/SplitterWnd.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/render/RendererInterfaces.h"
#include "tests/fakes/StandInGrabber.h"
#include "tests/fakes/StandInGraph.h"

#include <functional>
#include <vector>

namespace catalogue_fixture {

// The main window as far as the catalogue needs it: the tree beside the camera view.
class TreeAndViewFrame : public CFrameWnd {
public:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        return m_wndSplitter.CreateStatic(this, 1, 2) &&
               m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CManagerView), SIZE{200, 100}, pContext) &&
               m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CCameraView), SIZE{100, 100}, pContext);
    }
    ~TreeAndViewFrame() override { DestroyWindow(); }
    CSplitterWnd m_wndSplitter;
};

// While it lives, every filter graph a session makes is a stand-in kept in graphs (they hold
// their filters until cleared), the Sample Grabber is a stand-in, and no renderer can be made.
class SessionStandIns {
public:
    SessionStandIns()
        : m_graphClass(CLSID_FilterGraph,
                       [this](REFIID iid, void** object) {
                           graphs.push_back(MakeCom<StandInGraph>());
                           if (prepare)
                               prepare(*graphs.back());
                           return graphs.back()->QueryInterface(iid, object);
                       }),
          m_grabberClass(
              CLSID_SampleGrabber,
              [](REFIID iid, void** object) { return MakeCom<StandInGrabber>()->QueryInterface(iid, object); }),
          m_evr(CLSID_EnhancedVideoRenderer, Missing()), m_vmr9(CLSID_VideoMixingRenderer9, Missing()),
          m_vmr7(CLSID_VideoMixingRenderer, Missing())
    {
    }

    std::vector<ComPtr<StandInGraph>> graphs;
    // Called on each new graph before the session uses it.
    std::function<void(StandInGraph&)> prepare;

private:
    static ClassFactory Missing()
    {
        return [](REFIID, void** object) {
            *object = nullptr;
            return REGDB_E_CLASSNOTREG;
        };
    }

    class_registry::ScopedOverride m_graphClass;
    class_registry::ScopedOverride m_grabberClass;
    class_registry::ScopedOverride m_evr;
    class_registry::ScopedOverride m_vmr9;
    class_registry::ScopedOverride m_vmr7;
};

} // namespace catalogue_fixture

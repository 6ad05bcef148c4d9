// The camera view's playback session against stand-in graphs, grabbers, renderers and sources.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/resources/ids/Resource.h"
#include "catalogue/record/CameraItem.h"
#include "liveview/CameraView.h"
#include "platform/base/DebugOutput.h"
#include "platform/framework/CmdUI.h"
#include "platform/framework/Menu.h"
#include "platform/framework/ProfileStore.h"
#include "platform/framework/Resources.h"
#include "platform/framework/WinApp.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/render/RendererInterfaces.h"
#include "tests/fakes/StandInGrabber.h"
#include "tests/fakes/StandInGraph.h"
#include "tests/fakes/StandInRenderer.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The code sets both the subtype and the compression field, while the depth stays 16 for all
// codes. That is why the probing test sees a BI_RGB type listed as RGB555.
MediaType VideoType(DWORD fourcc, LONG width, LONG height)
{
    return MediaType::Video(SubtypeFromFourCC(fourcc), fourcc, 16, width, height, 333333);
}

// Counts the paints a widget gets: a repaint after an invalidation.
class PaintCounter : public QObject {
public:
    // Repaints() sets this to zero before its action, so paints from showing the widget do not
    // count.
    int paints = 0;

protected:
    // Returning false lets the event go on to the widget, so counting does not change how the pane
    // paints.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class CameraViewTest : public testing::Test {
public:
    CameraViewTest()
        : graphClass_(CLSID_FilterGraph,
                      [this](REFIID iid, void** object) {
                          // A COM creation that fails must leave the caller's pointer null, so the
                          // result is cleared before the status is returned.
                          if (FAILED(graphStatus)) {
                              *object = nullptr;
                              return graphStatus;
                          }
                          ComPtr<StandInGraph> graph = MakeCom<StandInGraph>();
                          StandInGraph* raw = graph.get();
                          // The raw pointer is deliberate: a ComPtr captured here would make the
                          // graph hold itself, and its count could not fall to the 1 that the
                          // teardown tests expect.
                          graph->render = [this, raw](IPin* pin) { return Render(*raw, pin); };
                          // The hook runs before QueryInterface, so it can withhold an interface
                          // from this very request. It also runs before the graph is listed, so
                          // inside the hook graphs holds only the earlier ones.
                          if (onGraph)
                              onGraph(*graph);
                          graphs.push_back(graph);
                          // The caller's reference comes from this call, on top of the one in
                          // graphs. Once the view has released its own, a count of 1 is left.
                          return graph->QueryInterface(iid, object);
                      }),
          grabberClass_(CLSID_SampleGrabber,
                        [this](REFIID iid, void** object) {
                            if (FAILED(grabberStatus)) {
                                *object = nullptr;
                                return grabberStatus;
                            }
                            // Listed before the hook and before the view adds it to a graph, so
                            // Render() finds the grabber of the current build at the back.
                            grabbers.push_back(MakeCom<StandInGrabber>());
                            if (onGrabber)
                                onGrabber(*grabbers.back());
                            return grabbers.back()->QueryInterface(iid, object);
                        }),
          evrClass_(CLSID_EnhancedVideoRenderer, RendererFactory(CLSID_EnhancedVideoRenderer)),
          vmr9Class_(CLSID_VideoMixingRenderer9, RendererFactory(CLSID_VideoMixingRenderer9)),
          vmr7Class_(CLSID_VideoMixingRenderer, RendererFactory(CLSID_VideoMixingRenderer)),
          capture_([this](const std::string& line) { lines.push_back(line); })
    {
        profile_store::SetLocation(QStringLiteral("Quarnel"), QStringLiteral("VidmoCameraViewTest"));
        // A file left by an earlier test would supply its renderer choice and statistics switch.
        // The location must be set first, as FilePath() depends on it.
        QFile::remove(profile_store::FilePath());
    }

    ~CameraViewTest() override
    {
        // The view goes first, with any session still playing, while the resources are still
        // installed. A test that has already reset it loses nothing here.
        view.reset();
        // Strings and menus installed by one test must not reach the next.
        Resources::Clear();
    }

    struct RendererMade {
        CLSID clsid;
        ComPtr<StandInRenderer> renderer;
    };

    // Makes the factory for one renderer class. The id is captured by value because the returned
    // function outlives this call.
    ClassFactory RendererFactory(CLSID clsid)
    {
        return [this, clsid](REFIID iid, void** object) {
            // A new renderer per request: with two sessions, renderers[0] and renderers[1] belong
            // to the first and the second.
            renderers.push_back({clsid, MakeCom<StandInRenderer>()});
            if (onRenderer)
                onRenderer(*renderers.back().renderer);
            return renderers.back().renderer->QueryInterface(iid, object);
        };
    }

    // Connects the source pin to the grabber, and the grabber to the strategy's renderer when
    // there is one: the links only the input side keeps, so that no pair of pins holds the other.
    HRESULT Render(StandInGraph& graph, IPin* pin)
    {
        // Fails before any pin is connected, as a graph that finds no way to render would.
        if (FAILED(renderStatus))
            return renderStatus;
        // Asking the graph whether it holds the grabber guards against connecting one that was
        // made but not added, or one from an earlier session.
        if (!grabbers.empty() && graph.Holds(grabbers.back().get())) {
            grabbers.back()->input->ConnectTo(ComPtr<IPin>(pin));
            // The same check for the renderer, which may be missing when the type is unknown. With
            // connectRenderer off it stays in the graph unconnected, for the pruning test.
            if (!renderers.empty() && graph.Holds(renderers.back().renderer.get()) && connectRenderer)
                renderers.back().renderer->input->ConnectTo(ComPtr<IPin>(grabbers.back()->output));
        }
        return S_OK;
    }

    // Makes an item whose source has one output pin offering YUY2 at the item's own size, so the
    // view's probe finds a format to set. The caller owns the item and must keep it alive while
    // the view shows it.
    std::unique_ptr<CameraItem> MakeCamera(CameraKind kind = CaptureDevice, LONG width = 176, LONG height = 144)
    {
        auto item = std::make_unique<CameraItem>(kind);
        item->width = width;
        item->height = height;
        ComPtr<StandInFilter> source = MakeCom<StandInFilter>();
        source->AddPin(PINDIR_OUTPUT)->AddMediaType(VideoType(FOURCC_YUY2, width, height));
        item->filter = source;
        return item;
    }

    // Only for items whose filter is a StandInFilter with at least one pin, as MakeCamera() builds
    // them: the cast is not checked, and front() needs an element.
    StandInPin* SourcePin(const CameraItem& item)
    {
        return static_cast<StandInFilter*>(item.filter.get())->pins.front().get();
    }

    CCameraView& MakeView()
    {
        // The assignment constructs the new view before it destroys the old one. A test that wants
        // the new view to start from what the old one wrote must reset view first.
        view = std::make_unique<CCameraView>();
        view->Create(nullptr, 0, nullptr);
        // The rectangles and pixel positions expected below are worked out from this 320 by 240
        // size.
        view->GetSafeHwnd()->resize(320, 240);
        view->GetSafeHwnd()->show();
        view->GetSafeHwnd()->installEventFilter(&paints);
        // Lets the show, resize and first paint events through before the test starts.
        QCoreApplication::processEvents();
        return *view;
    }

    // Runs action and tells whether the pane was repainted after it.
    bool Repaints(const std::function<void()>& action)
    {
        // Paints still pending from earlier steps are delivered now, so they are not credited to
        // the action.
        QCoreApplication::processEvents();
        paints.paints = 0;
        action();
        // An invalidation only queues a paint; without this second run of the event loop the count
        // would still be zero.
        QCoreApplication::processEvents();
        return paints.paints > 0;
    }

    struct MenuState {
        bool enabled;
        int check;
    };

    // Runs a command's update through the view and reads back the enabled state and check mark it
    // leaves. The view must exist.
    MenuState StateOf(UINT nID)
    {
        CCmdUI state(nID);
        state.DoUpdate(view.get(), TRUE);
        return {state.IsEnabled(), state.GetCheck()};
    }

    // Compares whole lines, so the expected text must carry its trailing line feed.
    bool Logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    CWinApp app_{QStringLiteral("Vidmo")};
    // The factories read these statuses at each request, so a test may change one between two
    // sessions to make only the later one fail.
    HRESULT graphStatus = S_OK;
    HRESULT grabberStatus = S_OK;
    HRESULT renderStatus = S_OK;
    bool connectRenderer = true;
    std::function<void(StandInGraph&)> onGraph;
    std::function<void(StandInGrabber&)> onGrabber;
    std::function<void(StandInRenderer&)> onRenderer;
    // The references held here add one to each count that RefCountForTesting() gives.
    std::vector<ComPtr<StandInGraph>> graphs;
    std::vector<ComPtr<StandInGrabber>> grabbers;
    std::vector<RendererMade> renderers;
    std::vector<std::string> lines;
    // Declared after the hooks and lists their factories use: members are destroyed in reverse
    // order, so no factory outlives what it writes to.
    class_registry::ScopedOverride graphClass_;
    class_registry::ScopedOverride grabberClass_;
    class_registry::ScopedOverride evrClass_;
    class_registry::ScopedOverride vmr9Class_;
    class_registry::ScopedOverride vmr7Class_;
    // Comes after lines for the same reason, since its callback appends to that vector.
    debug_output::ScopedCapture capture_;
    PaintCounter paints;
    std::unique_ptr<CCameraView> view;
};

TEST_F(CameraViewTest, ViewCameraBuildsAndRunsTheGraph)
{
    CCameraView& v = MakeView();
    auto camera = MakeCamera();
    bool repainted = Repaints([&] { v.ViewCamera(*camera); });

    EXPECT_EQ(camera->active, 1);
    EXPECT_EQ(v.CurrentItem(), camera.get());
    ASSERT_EQ(graphs.size(), 1u);
    StandInGraph& graph = *graphs[0];
    // The order matters: source, renderer and grabber are all in the graph before Render, so that
    // it can connect through them, and Run comes last.
    EXPECT_EQ(graph.calls, (std::vector<std::string>{"AddFilter Video Capture", "AddFilter EVR",
                                                     "AddFilter Sample Grabber", "Render", "Run"}));
    ASSERT_EQ(grabbers.size(), 1u);
    EXPECT_EQ(grabbers[0]->callback, static_cast<ISampleGrabberCB*>(&v.Grabber()));
    // Mode 1 asks the sample grabber for BufferCB, which is handed the sample's bytes, rather than
    // SampleCB.
    EXPECT_EQ(grabbers[0]->callbackMode, 1);
    EXPECT_FALSE(grabbers[0]->mediaTypeSet);
    EXPECT_FALSE(grabbers[0]->bufferSamples);
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_EQ(renderers[0].renderer->window, v.GetSafeHwnd());
    // The picture leaves the band of the focus frame free all round.
    EXPECT_EQ(renderers[0].renderer->destination, (RECT{3, 3, 317, 237}));
    EXPECT_TRUE(v.HasRenderer());
    // 176 * 144 * 3 / 2 = 38016, the size of a 4:2:0 frame, although the source offers YUY2, which
    // would take 176 * 144 * 2 = 50688.
    EXPECT_EQ(v.Grabber().FrameBytes(), 38016);
    EXPECT_NE(v.Grabber().Frame(), nullptr);
    // A start from idle does not invalidate the pane; the tests below see a repaint only when a
    // session was ended.
    EXPECT_FALSE(repainted);
    EXPECT_TRUE(Logged("Size 176 144 YUY2\n"));
}

TEST_F(CameraViewTest, ViewingTheShownCameraAgainStopsItAndRepaints)
{
    CCameraView& v = MakeView();
    auto camera = MakeCamera();
    v.ViewCamera(*camera);
    ASSERT_EQ(graphs.size(), 1u);
    // The second call with the item already shown acts as a stop, so ViewCamera() works as a
    // toggle.
    const bool repainted = Repaints([&] { v.ViewCamera(*camera); });

    EXPECT_TRUE(repainted);
    EXPECT_EQ(camera->active, 0);
    EXPECT_EQ(v.CurrentItem(), nullptr);
    EXPECT_FALSE(v.HasGraph());
    EXPECT_FALSE(v.HasRenderer());
    EXPECT_EQ(graphs.size(), 1u) << "a stop builds nothing";
    StandInGraph& graph = *graphs[0];
    EXPECT_EQ(graph.calls.back(), "StopWhenReady");
    // The connected renderer stayed; every reference of the session is gone.
    EXPECT_TRUE(graph.Holds(renderers[0].renderer.get()));
    // The one reference left is the test's own in graphs; a higher count would mean the view
    // leaked an interface of the session.
    EXPECT_EQ(graph.RefCountForTesting(), 1u);
    EXPECT_EQ(grabbers[0]->RefCountForTesting(), 2u); // the test and the graph
    // The source filter belongs to the item and is used again at the next start, so its pin must
    // be freed from the graph it leaves.
    EXPECT_EQ(SourcePin(*camera)->disconnectCalls, 1);
    // The frame buffer outlives the session.
    EXPECT_NE(v.Grabber().Frame(), nullptr);
}

TEST_F(CameraViewTest, SwitchingEndsTheFirstSessionBeforeBuildingTheSecond)
{
    CCameraView& v = MakeView();
    auto first = MakeCamera();
    auto second = MakeCamera(CaptureDevice, 320, 240);
    v.ViewCamera(*first);
    // The -1 would show that the hook never ran, as an item's flag is 0 or 1.
    int firstActiveAtSecondBuild = -1;
    std::size_t firstGraphRefs = 0;
    // Runs in the middle of the second build, before the new graph is listed, so graphs[0] is the
    // first session's graph. This is what lets the test see the order of teardown and build.
    onGraph = [&](StandInGraph&) {
        firstActiveAtSecondBuild = first->active;
        firstGraphRefs = graphs[0]->RefCountForTesting();
    };
    const bool repainted = Repaints([&] { v.ViewCamera(*second); });

    EXPECT_EQ(firstActiveAtSecondBuild, 0);
    EXPECT_EQ(firstGraphRefs, 1u) << "the first graph was released before the second was made";
    EXPECT_EQ(graphs[0]->calls.back(), "StopWhenReady");
    EXPECT_TRUE(repainted);
    EXPECT_EQ(first->active, 0);
    EXPECT_EQ(second->active, 1);
    EXPECT_EQ(v.CurrentItem(), second.get());
    EXPECT_EQ(v.Grabber().Width(), 320);
    // The buffer was made anew for the second size: 320 * 240 * 3 / 2 = 115200 bytes.
    EXPECT_EQ(v.Grabber().FrameBytes(), 320 * 240 * 3 / 2);
}

TEST_F(CameraViewTest, ASwitchWhoseBuildFailsLeavesBothInactive)
{
    CCameraView& v = MakeView();
    auto first = MakeCamera();
    auto second = MakeCamera();
    v.ViewCamera(*first);
    // Set only after the first camera plays, so just the second graph refuses to run.
    onGraph = [](StandInGraph& graph) { graph.runStatus = E_FAIL; };
    v.ViewCamera(*second);

    // The first session is already over when the second one fails, and it is not started again.
    EXPECT_EQ(first->active, 0);
    EXPECT_EQ(second->active, 0);
    EXPECT_EQ(v.CurrentItem(), nullptr);
    EXPECT_FALSE(v.HasGraph());
    EXPECT_TRUE(Logged("Couldn't run the graph!\n"));
    ASSERT_EQ(graphs.size(), 2u);
    // A build that fails at its last step must still release all it took, leaving the test's
    // reference alone.
    EXPECT_EQ(graphs[1]->RefCountForTesting(), 1u);
}

TEST_F(CameraViewTest, ANonCameraItemStopsWhatPlaysAndStartsNothing)
{
    CCameraView& v = MakeView();
    auto camera = MakeCamera();
    v.ViewCamera(*camera);
    // A tree heading rather than a camera: it has no source to play, so choosing it can only end a
    // session.
    CameraItem root(LocalCamerasRoot);
    const bool repainted = Repaints([&] { v.ViewCamera(root); });

    EXPECT_TRUE(repainted);
    EXPECT_EQ(camera->active, 0);
    EXPECT_EQ(root.active, 0);
    EXPECT_EQ(v.CurrentItem(), nullptr);
    // Still the one graph from the camera: the root item did not even begin a build.
    EXPECT_EQ(graphs.size(), 1u);
    // Idle, a non-camera item changes nothing and repaints nothing.
    EXPECT_FALSE(Repaints([&] { v.ViewCamera(root); }));
    EXPECT_EQ(graphs.size(), 1u);
}

TEST_F(CameraViewTest, AMissingSourceFilterFailsAtAddingIt)
{
    CCameraView& v = MakeView();
    auto camera = MakeCamera();
    // The view still makes a graph, then fails at its first filter, so one graph is listed but
    // nothing was added.
    camera->filter = nullptr;
    const bool repainted = Repaints([&] { v.ViewCamera(*camera); });

    EXPECT_TRUE(Logged("Couldn't add the capture filter to the graph!\n"));
    EXPECT_EQ(camera->active, 0);
    EXPECT_EQ(v.CurrentItem(), nullptr);
    EXPECT_FALSE(v.HasGraph());
    // Nothing was playing before, so the failed start leaves no old picture to paint over.
    EXPECT_FALSE(repainted);
    ASSERT_EQ(graphs.size(), 1u);
    EXPECT_EQ(graphs[0]->RefCountForTesting(), 1u);
    // The new frame buffer stays allocated after a failure.
    EXPECT_EQ(v.Grabber().FrameBytes(), 38016);
}

TEST_F(CameraViewTest, ASourceWithoutPinsFailsWithItsOwnLine)
{
    CCameraView& v = MakeView();
    auto camera = std::make_unique<CameraItem>(CaptureDevice);
    // A filter with no pins at all, so adding it works and the search for its output is what
    // fails.
    camera->filter = MakeCom<StandInFilter>();
    v.ViewCamera(*camera);

    EXPECT_TRUE(Logged("Couldn't find a pin on the capture filter!\n"));
    EXPECT_EQ(camera->active, 0);
    ASSERT_EQ(graphs.size(), 1u);
    // Nothing after the source was added, but the teardown's stop.
    EXPECT_EQ(graphs[0]->calls, (std::vector<std::string>{"AddFilter Video Capture", "StopWhenReady"}));
    // The pin is looked for before any renderer is made, so this failure leaves none behind.
    EXPECT_TRUE(renderers.empty());

    // A filter whose pin enumeration fails is no different.
    lines.clear();
    static_cast<StandInFilter*>(camera->filter.get())->enumPinsStatus = E_OUTOFMEMORY;
    v.ViewCamera(*camera);
    EXPECT_TRUE(Logged("Couldn't find a pin on the capture filter!\n"));
    EXPECT_EQ(camera->active, 0);
}

// Each failing step of the build writes its own line and leaves the view idle.
struct BuildFailure {
    const char* label;
    std::function<void(CameraViewTest&)> arrange;
    const char* line;
};

class BuildGraphFailures : public CameraViewTest, public testing::WithParamInterface<BuildFailure> {};

TEST_P(BuildGraphFailures, WriteTheirLineAndStayIdle)
{
    CCameraView& v = MakeView();
    auto camera = MakeCamera();
    // Runs after the view and the item exist but before the build, which is when the changed
    // statuses and hooks are read.
    GetParam().arrange(*this);
    v.ViewCamera(*camera);

    EXPECT_TRUE(Logged(GetParam().line)) << "lines: " << testing::PrintToString(lines);
    EXPECT_EQ(camera->active, 0);
    EXPECT_EQ(v.CurrentItem(), nullptr);
    EXPECT_FALSE(v.HasGraph());
    EXPECT_FALSE(v.HasRenderer());
    // In the row where no graph can be made the list is empty and this loop checks nothing;
    // otherwise only the test's reference may remain.
    for (const auto& graph : graphs)
        EXPECT_EQ(graph->RefCountForTesting(), 1u);
    // Two at most: the test's reference, and the graph's if the failure came after the grabber was
    // added. A third would be one the view kept.
    for (const auto& grabber : grabbers)
        EXPECT_LE(grabber->RefCountForTesting(), 2u);
}

// The labels become part of the test names, so they must be unique and made of letters, digits or
// underscores. The first three rows share a line because a missing graph, media control or media
// event is reported alike.
INSTANTIATE_TEST_SUITE_P(
    Steps, BuildGraphFailures,
    testing::Values(
        BuildFailure{"NoGraph", [](CameraViewTest& test) { test.graphStatus = REGDB_E_CLASSNOTREG; },
                     "Failed to get video interfaces!\n"},
        BuildFailure{"NoMediaControl",
                     [](CameraViewTest& test) { test.onGraph = [](StandInGraph& g) { g.givesMediaControl = false; }; },
                     "Failed to get video interfaces!\n"},
        BuildFailure{"NoMediaEvent",
                     [](CameraViewTest& test) { test.onGraph = [](StandInGraph& g) { g.givesMediaEvent = false; }; },
                     "Failed to get video interfaces!\n"},
        BuildFailure{"NoGrabber", [](CameraViewTest& test) { test.grabberStatus = REGDB_E_CLASSNOTREG; },
                     "Couldn't create the SampleGrabber filter!\n"},
        BuildFailure{"GrabberNotAdded",
                     [](CameraViewTest& test) {
                         test.onGraph = [](StandInGraph& g) {
                             g.addFilterStatus = E_FAIL;
                             // Limits the failure to the grabber. If the source were refused as
                             // well, the build would stop earlier and write the capture filter's
                             // line instead.
                             g.failAddFilterNamed = L"Sample Grabber";
                         };
                     },
                     "Couldn't add the SampleGrabber filter to the graph!\n"},
        BuildFailure{
            "NoGrabberControl",
            [](CameraViewTest& test) { test.onGrabber = [](StandInGrabber& g) { g.givesSampleGrabber = false; }; },
            "Couldn't Query ISampleGrabber interface!\n"},
        BuildFailure{
            "CallbackRefused",
            [](CameraViewTest& test) { test.onGrabber = [](StandInGrabber& g) { g.setCallbackStatus = E_FAIL; }; },
            "SetCallback call failed!\n"},
        BuildFailure{"RenderFails", [](CameraViewTest& test) { test.renderStatus = VFW_E_CANNOT_RENDER; },
                     "Couldn't render the video capture stream.\n"},
        BuildFailure{"RunFails",
                     [](CameraViewTest& test) { test.onGraph = [](StandInGraph& g) { g.runStatus = E_FAIL; }; },
                     "Couldn't run the graph!\n"}),
    [](const testing::TestParamInfo<BuildFailure>& row) { return std::string(row.param.label); });

TEST_F(CameraViewTest, AGraphStillChangingStateCountsAsRunning)
{
    CCameraView& v = MakeView();
    auto camera = MakeCamera();
    // S_FALSE from Run means that some filters have not finished changing state. It is a success
    // code, so a comparison with S_OK alone would wrongly end the session.
    onGraph = [](StandInGraph& g) { g.runStatus = S_FALSE; };
    v.ViewCamera(*camera);
    EXPECT_EQ(camera->active, 1);
}

TEST_F(CameraViewTest, EveryMediaTypeIsProbedAndEveryOneOfTheItemsSizeIsSet)
{
    CCameraView& v = MakeView();
    // The size is left as the item's constructor sets it; the two formats set below show it to be
    // 176 by 144.
    auto camera = std::make_unique<CameraItem>(CaptureDevice);
    ComPtr<StandInFilter> source = MakeCom<StandInFilter>();
    StandInPin* pin = source->AddPin(PINDIR_OUTPUT);
    pin->AddMediaType(VideoType(FOURCC_MJPG, 640, 480));
    pin->AddMediaType(VideoType(FOURCC_YUY2, 176, 144));
    MediaType rgb = VideoType(BI_RGB, 176, 144);
    pin->AddMediaType(rgb);
    MediaType bitfields = VideoType(BI_BITFIELDS, 320, 240);
    pin->AddMediaType(bitfields);
    // A video type without a format block, so there is no header to take a size from; the probe
    // must report it and not read one.
    MediaType none;
    none->majortype = MEDIATYPE_Video;
    none->formattype = FORMAT_None;
    pin->AddMediaType(none);
    camera->filter = source;
    v.ViewCamera(*camera);

    // The whole log is compared, so this also shows that the types are probed in the order offered
    // and that nothing else is written by a successful start.
    EXPECT_EQ(lines, (std::vector<std::string>{"Size 640 480 MJPG\n", "Size 176 144 YUY2\n", "Size 176 144 RGB555\n",
                                               "Size 320 240 RGB555 or RGB565\n", "Not video format\n"}));
    // Of the five types only the two of 176 by 144 are set on the pin. The 640 by 480 and 320 by
    // 240 ones are listed but passed over.
    ASSERT_EQ(pin->formatsSet.size(), 2u);
    EXPECT_EQ(VideoInfoOf(pin->formatsSet[0].get())->bmiHeader.biCompression, FOURCC_YUY2);
    EXPECT_EQ(VideoInfoOf(pin->formatsSet[1].get())->bmiHeader.biCompression, BI_RGB);
    EXPECT_EQ(camera->active, 1);
}

TEST_F(CameraViewTest, TheSimulatorsFormatIsNeverSet)
{
    CCameraView& v = MakeView();
    auto simulator = MakeCamera(CameraSimulator);
    v.ViewCamera(*simulator);
    // The item's kind decides this: its type has the matching size, which would be set on a
    // capture device, and the line below shows that it was still probed.
    EXPECT_TRUE(SourcePin(*simulator)->formatsSet.empty());
    EXPECT_TRUE(Logged("Size 176 144 YUY2\n"));
    EXPECT_EQ(simulator->active, 1);
}

TEST_F(CameraViewTest, AProbeThatCannotEnumerateStillBuilds)
{
    CCameraView& v = MakeView();
    auto camera = MakeCamera();
    // Failing to list media types costs only the probe, unlike failing to list pins, which ends
    // the build.
    SourcePin(*camera)->enumMediaTypesStatus = E_FAIL;
    v.ViewCamera(*camera);
    EXPECT_EQ(camera->active, 1);
}

TEST_F(CameraViewTest, TheRendererChoiceTakesEffectAtTheNextStartAndLocksDuringASession)
{
    // Written before the view is made, so that it starts with this choice. The stored numbers are
    // 0 for EVR, 1 for VMR-9 and 2 for VMR-7.
    profile_store::WriteInt(QStringLiteral("CameraView"), QStringLiteral("RendererType"), 1);
    CCameraView& v = MakeView();
    EXPECT_EQ(v.RendererType(), 1);
    EXPECT_EQ(StateOf(ID_VIEW_EVR).check, 0);
    EXPECT_EQ(StateOf(ID_VIEW_VMR9).check, 1);
    EXPECT_EQ(StateOf(ID_VIEW_VMR7).check, 0);
    for (UINT id : {ID_VIEW_EVR, ID_VIEW_VMR9, ID_VIEW_VMR7})
        EXPECT_TRUE(StateOf(id).enabled);

    auto camera = MakeCamera();
    v.ViewCamera(*camera);
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_EQ(renderers[0].clsid, CLSID_VideoMixingRenderer9);
    EXPECT_EQ(graphs[0]->NameOf(renderers[0].renderer.get()), L"VMR-9");
    // The choice is locked while a renderer is in use, so the check mark cannot differ from what
    // is playing.
    for (UINT id : {ID_VIEW_EVR, ID_VIEW_VMR9, ID_VIEW_VMR7})
        EXPECT_FALSE(StateOf(id).enabled);

    v.ViewCamera(*camera);
    for (UINT id : {ID_VIEW_EVR, ID_VIEW_VMR9, ID_VIEW_VMR7})
        EXPECT_TRUE(StateOf(id).enabled);
    // Sent only once the session has ended. It changes the check mark at once, but a renderer is
    // made only by the next start.
    EXPECT_TRUE(v.OnCmdMsg(ID_VIEW_VMR7, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(StateOf(ID_VIEW_VMR7).check, 1);
    EXPECT_EQ(StateOf(ID_VIEW_VMR9).check, 0);
    v.ViewCamera(*camera);
    ASSERT_EQ(renderers.size(), 2u);
    EXPECT_EQ(renderers[1].clsid, CLSID_VideoMixingRenderer);
    EXPECT_EQ(graphs[1]->NameOf(renderers[1].renderer.get()), L"VMR-7");
}

TEST_F(CameraViewTest, ARendererThatFailsToAttachLeavesTheSessionWithoutAStrategy)
{
    CCameraView& v = MakeView();
    // The renderer is created and added, but the service the view needs to attach it to the pane
    // is refused.
    onRenderer = [](StandInRenderer& r) { r.getServiceStatus = E_NOINTERFACE; };
    auto camera = MakeCamera();
    v.ViewCamera(*camera);

    // The session goes on without the view controlling the renderer: failing to attach is not a
    // build failure.
    EXPECT_EQ(camera->active, 1);
    EXPECT_FALSE(v.HasRenderer());
    ASSERT_EQ(renderers.size(), 1u);
    // The unconfigured renderer stays in the graph, where Render may still use it.
    EXPECT_TRUE(graphs[0]->Holds(renderers[0].renderer.get()));
    EXPECT_FALSE(renderers[0].renderer->destination.has_value());
    // The camera is playing, yet the choice stays open: the lock follows HasRenderer(), not the
    // item's active flag.
    for (UINT id : {ID_VIEW_EVR, ID_VIEW_VMR9, ID_VIEW_VMR7})
        EXPECT_TRUE(StateOf(id).enabled);
    // With no strategy held, a resize has no renderer to tell, so the destination must stay unset.
    v.GetSafeHwnd()->resize(400, 300);
    QCoreApplication::processEvents();
    EXPECT_FALSE(renderers[0].renderer->destination.has_value());
}

TEST_F(CameraViewTest, ARendererLeftUnconnectedIsPrunedAtTeardown)
{
    CCameraView& v = MakeView();
    // Render() then connects the grabber but leaves the renderer's input free, as when a graph
    // picks another path.
    connectRenderer = false;
    auto camera = MakeCamera();
    v.ViewCamera(*camera);
    ASSERT_TRUE(v.HasRenderer());
    v.ViewCamera(*camera);
    // Compare the connected renderer, which stays in its graph after a stop: only one whose input
    // was never connected is taken out.
    EXPECT_FALSE(graphs[0]->Holds(renderers[0].renderer.get()));
    EXPECT_EQ(renderers[0].renderer->RefCountForTesting(), 1u);
}

TEST_F(CameraViewTest, AnUnknownRendererTypeNeverMakesAStrategyAndIsWrittenBack)
{
    profile_store::WriteInt(QStringLiteral("CameraView"), QStringLiteral("RendererType"), 7);
    CCameraView& v = MakeView();
    for (UINT id : {ID_VIEW_EVR, ID_VIEW_VMR9, ID_VIEW_VMR7})
        EXPECT_EQ(StateOf(id).check, 0);
    auto camera = MakeCamera();
    v.ViewCamera(*camera);
    EXPECT_EQ(camera->active, 1);
    // A 7 matches none of the three classes, so none is created, and the graph is left to render
    // without a renderer from the view.
    EXPECT_TRUE(renderers.empty());
    EXPECT_FALSE(v.HasRenderer());
    view.reset();
    // The unknown number is kept as it was, not replaced by a default; the fallback of 0 here
    // would show up a lost entry.
    EXPECT_EQ(profile_store::GetInt(QStringLiteral("CameraView"), QStringLiteral("RendererType"), 0), 7);
}

TEST_F(CameraViewTest, ClosingWhileACameraPlaysTearsDownAndWritesTheChoice)
{
    CCameraView& v = MakeView();
    // Chosen before the start, because a session with a renderer locks the choice.
    EXPECT_TRUE(v.OnCmdMsg(ID_VIEW_VMR9, CN_COMMAND, nullptr, nullptr));
    auto camera = MakeCamera();
    v.ViewCamera(*camera);
    ASSERT_EQ(graphs.size(), 1u);
    view.reset();

    EXPECT_EQ(graphs[0]->calls.back(), "StopWhenReady");
    // Closing must release the session as a stop does, even though the item's flag is left alone.
    EXPECT_EQ(graphs[0]->RefCountForTesting(), 1u);
    EXPECT_EQ(camera->active, 1) << "the closing view leaves the item's flag";
    EXPECT_EQ(profile_store::GetInt(QStringLiteral("CameraView"), QStringLiteral("RendererType"), -1), 1);
}

TEST_F(CameraViewTest, TheChoiceIsWrittenEvenWhenUnchanged)
{
    MakeView();
    view.reset();
    // The constructor removed the profile file, so the fallback of -1 would mean nothing was
    // written; 0 is the EVR choice the view started with.
    EXPECT_EQ(profile_store::GetInt(QStringLiteral("CameraView"), QStringLiteral("RendererType"), -1), 0);
}

TEST_F(CameraViewTest, TheRendererChoicePersistsInTheProfileFile)
{
    MakeView().OnCmdMsg(ID_VIEW_VMR7, CN_COMMAND, nullptr, nullptr);
    // The choice is written when the view closes, so the file is read only after this.
    view.reset();
    QFile file(profile_store::FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[CameraView]")) << text.toStdString();
    // Reads the text itself, so a change of section, key or number that would lose users' saved
    // choices is noticed even if reading and writing still agree.
    EXPECT_TRUE(text.contains("RendererType=2")) << text.toStdString();
    file.close();

    CCameraView& next = MakeView();
    EXPECT_EQ(next.RendererType(), 2);
    EXPECT_EQ(StateOf(ID_VIEW_VMR7).check, 1);
}

// The statistics band's switch is kept in the profile beside the renderer choice, and it waits
// for a session: with none its item is disabled.
TEST_F(CameraViewTest, TheStatisticsSwitchPersistsAndIsOfferedOnlyWhileASessionPlays)
{
    CCameraView& v = MakeView();
    EXPECT_EQ(StateOf(ID_VIEW_STATISTICS).check, 0);
    EXPECT_FALSE(StateOf(ID_VIEW_STATISTICS).enabled);
    EXPECT_FALSE(StateOf(ID_SAVE_PICTURE).enabled);
    EXPECT_FALSE(StateOf(ID_RECORD).enabled);
    EXPECT_FALSE(StateOf(ID_SEND_VIDEO).enabled);
    // Sent straight to the view, so the switch turns on although its menu item is disabled. The
    // check mark shows it once a session plays.
    v.OnCmdMsg(ID_VIEW_STATISTICS, CN_COMMAND, nullptr, nullptr);
    auto camera = MakeCamera();
    v.ViewCamera(*camera);
    for (UINT command : {ID_VIEW_STATISTICS, ID_SAVE_PICTURE, ID_RECORD, ID_SEND_VIDEO})
        EXPECT_TRUE(StateOf(command).enabled) << command;
    EXPECT_EQ(StateOf(ID_VIEW_STATISTICS).check, 1);
    // Closing writes the switch, which the view made at the end of the test then reads.
    view.reset();
    EXPECT_EQ(profile_store::GetInt(QStringLiteral("CameraView"), QStringLiteral("Statistics"), -1), 1);
    EXPECT_TRUE(MakeView().ShowsStatistics());
}

// A renderer without an overlay and a source that keeps no totals: the session still plays, and
// its teardown line gives what the pane itself counted.
TEST_F(CameraViewTest, ASessionWithoutOverlayOrSourceTotalsStillReportsItsOwnCounts)
{
    CCameraView& v = MakeView();
    auto camera = MakeCamera();
    v.ViewCamera(*camera);
    ASSERT_TRUE(v.Outputs().IsRunning());
    // Taken while the session runs, as the second ViewCamera() call ends it. The two flags tell
    // absent figures apart from figures of zero.
    const SessionCounters counters = v.Outputs().Counters();
    EXPECT_FALSE(counters.hasRenderer);
    EXPECT_FALSE(counters.hasSource);
    v.ViewCamera(*camera);
    EXPECT_FALSE(v.Outputs().IsRunning());
    // The stand-in grabber tells no agreed type: the layout is left out.
    EXPECT_TRUE(Logged("Session totals: 176x144, received 0\n")) << testing::PrintToString(lines);
}

TEST_F(CameraViewTest, TheVideoRectangleFollowsTheClientArea)
{
    CCameraView& v = MakeView();
    auto camera = MakeCamera();
    v.ViewCamera(*camera);
    ASSERT_EQ(renderers.size(), 1u);
    v.GetSafeHwnd()->resize(640, 200);
    QCoreApplication::processEvents();
    // The band is 3 wide on each side: 640 - 3 = 637 and 200 - 3 = 197.
    EXPECT_EQ(renderers[0].renderer->destination, (RECT{3, 3, 637, 197}));
    // A pane too small for the band gives it up, down to nothing.
    v.GetSafeHwnd()->resize(4, 2);
    QCoreApplication::processEvents();
    // For 4 by 2 the band shrinks to 1 on all sides: right is 4 - 1 = 3 and bottom is 2 - 1 = 1.
    // Top and bottom meet, so the rectangle is empty but never turned inside out.
    EXPECT_EQ(renderers[0].renderer->destination, (RECT{1, 1, 3, 1}));
    EXPECT_TRUE(renderers[0].renderer->sourceWasWholeFrame);
}

TEST_F(CameraViewTest, ForgettingTheShownItemEndsItsSessionSoItCanBeFreed)
{
    CCameraView& v = MakeView();
    auto camera = MakeCamera();
    auto other = MakeCamera();
    v.ViewCamera(*camera);
    // Forgetting an item that is not shown must leave the session alone.
    v.ForgetItem(other.get());
    EXPECT_EQ(v.CurrentItem(), camera.get());
    const bool repainted = Repaints([&] { v.ForgetItem(camera.get()); });
    EXPECT_TRUE(repainted);
    EXPECT_EQ(camera->active, 0);
    EXPECT_EQ(v.CurrentItem(), nullptr);
    EXPECT_FALSE(v.HasGraph());
    // Safe to free only after ForgetItem(), since the view keeps a plain pointer to the shown
    // item.
    camera.reset();
    // Nothing of the freed item is touched by what comes next (AddressSanitizer would tell).
    v.ViewCamera(*other);
    EXPECT_EQ(other->active, 1);
}

TEST_F(CameraViewTest, TheContextMenuOffersTheRenderersAtThePointGiven)
{
    ResourceSet set;
    MenuItemResource popup;
    popup.text = QStringLiteral("View");
    popup.popup = true;
    popup.items = {MenuItemResource{QStringLiteral("&EVR"), ID_VIEW_EVR},
                   MenuItemResource{QStringLiteral("VMR-&9"), ID_VIEW_VMR9},
                   MenuItemResource{QStringLiteral("VMR-&7"), ID_VIEW_VMR7}};
    set.menus[IDR_VIEW_MENU].popups = {popup};
    Resources::Install(set);
    CCameraView& v = MakeView();

    std::vector<QPoint> shownAt;
    std::vector<bool> vmr9Checked;
    // Answers in place of a user, so no menu waits for input. It records where the menu was to
    // open and whether VMR-9 was checked.
    popup_menu::ScopedChooser chooser([&](QMenu& menu, const QPoint& at) {
        shownAt.push_back(at);
        QAction* vmr9 = popup_menu::FindCommand(menu, ID_VIEW_VMR9);
        vmr9Checked.push_back(vmr9 && vmr9->isChecked());
        // The point is already listed, so a size of 1 means the first menu: that one picks VMR-9,
        // the second VMR-7.
        return popup_menu::FindCommand(menu, shownAt.size() == 1 ? ID_VIEW_VMR9 : ID_VIEW_VMR7);
    });
    v.OnContextMenu(&v, CPoint(100, 50));
    QCoreApplication::processEvents();
    EXPECT_EQ(v.RendererType(), 1);
    // From the keyboard the point is (-1, -1): the menu opens at the pane's centre.
    v.OnContextMenu(&v, CPoint(-1, -1));
    QCoreApplication::processEvents();
    EXPECT_EQ(v.RendererType(), 2);
    QWidget* pane = v.GetSafeHwnd();
    // The menu's point is in screen coordinates, so the pane's middle, (160, 120) at this size,
    // has to be mapped.
    const QPoint centre = pane->mapToGlobal(QPoint(pane->width() / 2, pane->height() / 2));
    EXPECT_EQ(shownAt, (std::vector<QPoint>{QPoint(100, 50), centre}));
    // The second menu shows VMR-9 checked because the first choice took effect in between; marks
    // are worked out anew each time a menu opens.
    EXPECT_EQ(vmr9Checked, (std::vector<bool>{false, true}));
}

TEST_F(CameraViewTest, ThePaneIsNamedForWhatItShows)
{
    ResourceSet set;
    set.strings[IDS_NAME_CAMERA_VIEW] = QStringLiteral("Camera view");
    // The %1 is replaced by the name passed to ViewCamera().
    set.strings[IDS_NAME_CAMERA_PLAYING] = QStringLiteral("Camera view: %1, playing");
    Resources::Install(set);
    CCameraView& v = MakeView();
    EXPECT_EQ(v.GetSafeHwnd()->accessibleName(), QStringLiteral("Camera view"));
    auto camera = MakeCamera();
    v.ViewCamera(*camera, QStringLiteral("Camera Simulator"));
    EXPECT_EQ(v.GetSafeHwnd()->accessibleName(), QStringLiteral("Camera view: Camera Simulator, playing"));
    v.ViewCamera(*camera);
    EXPECT_EQ(v.GetSafeHwnd()->accessibleName(), QStringLiteral("Camera view"));
    // A session that cannot start leaves the pane idle.
    graphStatus = E_FAIL;
    v.ViewCamera(*camera, QStringLiteral("Camera Simulator"));
    EXPECT_EQ(v.GetSafeHwnd()->accessibleName(), QStringLiteral("Camera view"));
}

TEST_F(CameraViewTest, APaneWithTheFocusFramesThePictureInTheHighlightColour)
{
    CCameraView& v = MakeView();
    QWidget* pane = v.GetSafeHwnd();
    // Draws into a black image of the pane's size instead of reading the screen, so a pixel left
    // untouched stays black and the test does not depend on when paints arrive.
    const auto drawn = [&] {
        QImage image(pane->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        v.OnDraw(&painter);
        // The painter must let go of the image before it is returned.
        painter.end();
        return image;
    };
    const QColor highlight = pane->palette().color(QPalette::Active, QPalette::Highlight);
    // The pane may have taken the focus when it was shown, so it is dropped before the unframed
    // picture is drawn.
    pane->clearFocus();
    EXPECT_NE(drawn().pixelColor(0, 120), highlight) << "no frame without the focus";
    pane->window()->activateWindow();
    QApplication::setActiveWindow(pane->window());
    pane->setFocus();
    // Focus arrives through events once the window is active, so the test waits for it; without it
    // the checks of the frame would mean nothing.
    ASSERT_TRUE(test_env::PumpUntil([pane] { return pane->hasFocus(); }, 2000));
    const QImage framed = drawn();
    // Points on all four sides of the 320 by 240 pane: x = 319 and y = 239 are its last column and
    // row, and (1, 5) lies within the band, not just on its outer edge.
    for (const QPoint at : {QPoint(0, 120), QPoint(1, 5), QPoint(319, 120), QPoint(160, 0), QPoint(160, 239)})
        EXPECT_EQ(framed.pixelColor(at), highlight) << at.x() << "," << at.y();
    // Inside the band, where the picture goes, the pane draws nothing.
    EXPECT_EQ(framed.pixelColor(160, 120), QColor(Qt::black));
    // With a band 3 wide, columns 0 to 2 belong to the frame and column 3 is the first of the
    // picture, matching the renderer's left edge of 3.
    EXPECT_EQ(framed.pixelColor(3, 120), QColor(Qt::black));
}

struct FourCCCase {
    DWORD code;
    const char* text;
};

class FourCCTextTest : public testing::TestWithParam<FourCCCase> {};

TEST_P(FourCCTextTest, ReadsTheBytesLowestFirst)
{
    EXPECT_EQ(CCameraView::FourCCText(GetParam().code), QString::fromUtf8(GetParam().text));
}

// The lowest byte is the first character: 0x32595559 gives 59, 55, 59, 32, which is YUY2. A zero
// byte ends the text, so 0x59005559 gives YU and its top byte is dropped, and 0 gives nothing. A
// byte above 7F is read as Latin-1, so E9 becomes the one character whose UTF-8 form is C3 A9.
INSTANTIATE_TEST_SUITE_P(Codes, FourCCTextTest,
                         testing::Values(FourCCCase{0x32595559u, "YUY2"}, FourCCCase{FOURCC_MJPG, "MJPG"},
                                         FourCCCase{0x00003259u, "Y2"}, FourCCCase{0x59005559u, "YU"},
                                         FourCCCase{0u, ""}, FourCCCase{0x000000E9u, "\xC3\xA9"}));

} // namespace

// The camera tree following capture devices as they come and go, over a fake node list: entries
// in device order, the shown entry stopped as View Camera stops it, selection and session kept.
#include "catalogue/ManagerView.h"
#include "catalogue/VidmoDoc.h"
#include "catalogue/record/CameraItem.h"
#include "liveview/CameraView.h"
#include "platform/base/DebugOutput.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/ProfileStore.h"
#include "platform/framework/Resources.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/framework/SingleDocTemplate.h"
#include "platform/framework/WinApp.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/DeviceClasses.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/fakes/FakeV4l2System.h"
#include "tests/fakes/StandInGraph.h"
#include "tests/fakes/TestSinkFilter.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace {
// Keys both the strings installed in SetUp and the document template, so the two uses must stay
// equal.
constexpr UINT kFrameResource = 128;

// The single 176 x 144 format is what the tests later read back as the entry's width. The shared
// pointer lets a test go on steering a device after it was added, for example to hold its opens or
// fail an ioctl.
std::shared_ptr<FakeV4l2Device> MakeCamera(const std::string& card)
{
    auto camera = std::make_shared<FakeV4l2Device>(card);
    camera->AddFormat({V4L2_PIX_FMT_YUYV, {{176, 144}}, std::nullopt, {{1, 30}}});
    return camera;
}

// Each test starts with a document open over two fake cameras and ends by checking that no watch
// and no device handle is left. Tests change m_system, then pump the event loop until the tree has
// caught up.
class DeviceHotplugTest : public ::testing::Test {
protected:
    DeviceHotplugTest()
        : m_debug([this](const std::string& line) {
              // The lock lets lines arrive from another thread while a test takes the list.
              std::lock_guard guard(m_debugLock);
              m_debugLines << QString::fromStdString(line);
          }),
          m_boxes([this](const QString&, const QString& text, unsigned) {
              m_messages << text;
              // Answering at once keeps a message box from halting the test; its text is kept for
              // the checks.
              return IDOK;
          })
    {
    }

    // The cameras are added before the document opens, so a test finds both entries in the tree
    // without pumping first.
    void SetUp() override
    {
        RegisterDeviceClasses();
        profile_store::SetLocation(QStringLiteral("Quarnel"), QStringLiteral("VidmoHotplugTest"));
        ResourceSet set;
        // Newline-separated fields of an MFC document template string: the window title, an empty
        // document name, then the name for New; the rest are empty.
        set.strings[kFrameResource] = QStringLiteral("Quarnel Camera Manager\n\nVidmo\n\n\n\n");
        set.strings[64000] = QStringLiteral("Local Cameras");
        // %1 takes the device path and %2 the identity, giving for example "Node /dev/video0,
        // camera platform:fake Camera A".
        set.strings[64200] = QStringLiteral("Node %1, camera %2");
        set.strings[64201] = QStringLiteral("\"%1\" lacks bandwidth: choose a smaller size on its Capture Format page");
        set.strings[64202] = QStringLiteral("\"%1\" is being used by another program");
        Resources::Install(std::move(set));
        m_system.Add("/dev/video0", MakeCamera("Camera A"));
        m_system.Add("/dev/video2", MakeCamera("Camera C"));
        m_app.AddDocTemplate(std::make_unique<CSingleDocTemplate>(kFrameResource, RUNTIME_CLASS(CVidmoDoc),
                                                                  RUNTIME_CLASS(catalogue_fixture::TreeAndViewFrame),
                                                                  RUNTIME_CLASS(CManagerView)));
        ASSERT_NE(m_app.GetDocTemplate()->OpenDocumentFile(QString(), FALSE), nullptr);
        ASSERT_EQ(m_system.Watches(), 1) << "the tree does not watch the device nodes";
    }
    // The order matters: closing the documents ends the watch, and the handle count can reach zero
    // only after the kept graphs have let go of their filters.
    void TearDown() override
    {
        m_app.CloseAllDocuments();
        Resources::Clear();
        EXPECT_EQ(m_system.Watches(), 0) << "the watch outlived the document";
        m_session.graphs.clear(); // the graphs the test kept hold their filters
        EXPECT_EQ(m_system.OpenHandles(), 0);
    }

    CVidmoDoc& Doc() { return *static_cast<CVidmoDoc*>(m_app.GetDocTemplate()->GetDocument()); }
    CTreeCtrl& Tree() { return Doc().GetManagerView()->GetTreeCtrl(); }
    CCameraView& View() { return *Doc().GetCameraView(); }
    HTREEITEM Local() { return Tree().GetRootItem(); }
    // The tree stores the record's address as item data. After a device has gone and come back,
    // look the entry up again with Find, since it is a new one.
    CameraItem& Record(HTREEITEM item) { return *reinterpret_cast<CameraItem*>(Tree().GetItemData(item)); }

    // Lists direct children in tree order, so comparing the result checks the order of the entries
    // as well as their names.
    QStringList Entries()
    {
        QStringList captions;
        for (HTREEITEM item = Tree().GetChildItem(Local()); item; item = Tree().GetNextSiblingItem(item))
            captions << Tree().GetItemText(item);
        return captions;
    }
    // Returns the first match, or null if there is none; check for null before passing the result
    // to Record where the entry may be absent.
    HTREEITEM Find(const QString& caption)
    {
        for (HTREEITEM item = Tree().GetChildItem(Local()); item; item = Tree().GetNextSiblingItem(item))
            if (Tree().GetItemText(item) == caption)
                return item;
        return nullptr;
    }
    // Waits until the tree shows expected under "Local Cameras".
    ::testing::AssertionResult TreeBecomes(const QStringList& expected)
    {
        // Pumping lets the UI thread take in the change; it ends as soon as the lists match, or
        // fails after five seconds with both lists in the message.
        if (test_env::PumpUntil([&] { return Entries() == expected; }, 5000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the tree shows " << Entries().join(", ").toStdString()
                                             << " instead of " << expected.join(", ").toStdString();
    }
    // Hands over the lines and leaves the list empty, so calling it just before an action limits
    // the next call to what that action wrote.
    QStringList TakeDebugLines()
    {
        std::lock_guard guard(m_debugLock);
        return std::exchange(m_debugLines, {});
    }
    // What the current graph was asked since its Run.
    std::vector<std::string> CallsAfterRun(const StandInGraph& graph)
    {
        // Without a Run the result is empty, the same as for a graph that was run and then left
        // alone, so callers must rule that out themselves.
        const auto run = std::find(graph.calls.begin(), graph.calls.end(), "Run");
        return run == graph.calls.end() ? std::vector<std::string>{}
                                        : std::vector<std::string>(run + 1, graph.calls.end());
    }

    FakeV4l2System m_system;
    catalogue_fixture::SessionStandIns m_session;
    std::mutex m_debugLock;
    QStringList m_debugLines;
    debug_output::ScopedCapture m_debug;
    message_box::ScopedHandler m_boxes;
    QStringList m_messages;
    CWinApp m_app{QStringLiteral("Vidmo")};
};

TEST_F(DeviceHotplugTest, EntriesFollowTheDevicesInDeviceOrderAndTheShownOneStopsAsViewCameraStopsIt)
{
    ASSERT_EQ(Entries(), (QStringList{"Camera A", "Camera C", "Camera Simulator"}));

    // What a View Camera stop does, to compare the unplugging of the shown entry with.
    HTREEITEM a = Find("Camera A");
    // ViewCamera toggles: this call shows the entry, and the same call below stops it.
    View().ViewCamera(Record(a));
    ASSERT_EQ(View().CurrentItem(), &Record(a));
    TakeDebugLines();
    View().ViewCamera(Record(a));
    const QStringList stopLines = TakeDebugLines();
    const std::vector<std::string> stopCalls = CallsAfterRun(*m_session.graphs.back());
    // Two empty lists would match, so the later comparison proves something only if a stop makes
    // calls.
    ASSERT_FALSE(stopCalls.empty());

    // A new device goes between the two by its number; a metadata node and one that cannot be
    // opened stay out.
    View().ViewCamera(Record(a));
    HTREEITEM c = Find("Camera C");
    // Selecting an entry other than the shown one lets the checks tell a kept selection from a
    // kept session.
    Tree().SelectItem(c);
    m_system.Add("/dev/video1", MakeCamera("Camera B"));
    // It carries the name of a real camera, so listing it by mistake would show as a second
    // "Camera C".
    m_system.Add("/dev/video3", "Camera C", V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING);
    m_system.Add("/dev/video4", "Locked").SetOpenError(EACCES);
    EXPECT_TRUE(TreeBecomes({"Camera A", "Camera B", "Camera C", "Camera Simulator"}));
    EXPECT_EQ(Record(Find("Camera B")).devicePath, L"/dev/video1");
    EXPECT_EQ(Record(Find("Camera B")).width, 176);
    EXPECT_TRUE(Record(Find("Camera B")).filter) << "the new entry was not made as a search at New makes it";

    // Another device goes: the session and the selection stay.
    m_system.Remove("/dev/video1");
    EXPECT_TRUE(TreeBecomes({"Camera A", "Camera C", "Camera Simulator"}));
    // The same handle as before means the entry was kept, not removed and made again.
    EXPECT_EQ(Find("Camera A"), a);
    EXPECT_EQ(View().CurrentItem(), &Record(a));
    EXPECT_EQ(Record(a).active, 1);
    EXPECT_EQ(Tree().GetSelectedItem(), c);

    // The shown device goes: its session ends first, as View Camera's stop ends it.
    TakeDebugLines();
    // The plain pointer stays valid after the session ends because m_session.graphs still holds
    // the graph.
    const StandInGraph* shownGraph = m_session.graphs.back().get();
    m_system.Remove("/dev/video0");
    EXPECT_TRUE(TreeBecomes({"Camera C", "Camera Simulator"}));
    EXPECT_EQ(View().CurrentItem(), nullptr);
    EXPECT_FALSE(View().HasGraph());
    EXPECT_EQ(CallsAfterRun(*shownGraph), stopCalls);
    EXPECT_EQ(TakeDebugLines(), stopLines);
    EXPECT_EQ(Tree().GetSelectedItem(), c);

    // Back again: a new entry in its old place, not shown.
    m_system.Add("/dev/video0", MakeCamera("Camera A"));
    EXPECT_TRUE(TreeBecomes({"Camera A", "Camera C", "Camera Simulator"}));
    // A device that returns does not resume its session; the user has to choose it again.
    EXPECT_EQ(Record(Find("Camera A")).active, 0);
    View().ViewCamera(Record(Find("Camera A")));
    EXPECT_EQ(Record(Find("Camera A")).active, 1) << "the device that came back cannot be viewed";
    View().ViewCamera(Record(Find("Camera A")));

    // New still rebuilds everything from nothing.
    ASSERT_TRUE(Doc().OnNewDocument());
    EXPECT_EQ(Entries(), (QStringList{"Camera A", "Camera C", "Camera Simulator"}));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

TEST_F(DeviceHotplugTest, ADeviceSlowToOpenNeitherFreezesTheWindowNorIsMissed)
{
    auto slow = MakeCamera("Slow Camera");
    // Set before the device is added, so that even the first open of the node blocks.
    slow->HoldOpens(true);
    m_system.Add("/dev/video1", slow);
    // Measuring starts only once an open is really waiting; otherwise the timer could run before
    // the search reached the device.
    ASSERT_TRUE(test_env::PumpUntil([&] { return slow->WaitingOpens() > 0; }, 5000)) << "no search opened the new node";

    // The UI thread answers a timer on time while the search waits on the device.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Keeps the longest pause between two ticks: with ticks at 20 ms and then 250 ms the gap
        // is 230, over the limit of 200.
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(10);
    test_env::PumpUntil([&] { return clock.elapsed() > 500; }, 5000);
    EXPECT_LT(longestGap, 200) << "the UI thread waited for the device";
    EXPECT_EQ(Entries(), (QStringList{"Camera A", "Camera C", "Camera Simulator"}));

    // A change meanwhile is not lost: it brings one more search after this one.
    m_system.Remove("/dev/video2");
    slow->HoldOpens(false);
    EXPECT_TRUE(TreeBecomes({"Camera A", "Slow Camera", "Camera Simulator"}));
}
} // namespace

namespace {
// The graph's filter named name, or null.
IBaseFilter* FilterNamed(const StandInGraph& graph, const std::wstring& name)
{
    // The pointer is borrowed, with no reference added, so it is good only while the graph keeps
    // the filter.
    for (const StandInGraph::Entry& entry : graph.filters)
        if (entry.name == name)
            return entry.filter.get();
    return nullptr;
}
} // namespace

TEST_F(DeviceHotplugTest, EntriesCarryNodeAndIdentityAndAnotherCameraAtTheSameNodeGetsItsOwnEntry)
{
    HTREEITEM a = Find("Camera A");
    ASSERT_NE(a, nullptr);
    // The identity is the bus information, a space and the card name.
    EXPECT_EQ(Record(a).deviceIdentity, L"platform:fake Camera A");
    EXPECT_EQ(a->toolTip(0), "Node /dev/video0, camera platform:fake Camera A");
    EXPECT_EQ(a->data(0, Qt::AccessibleDescriptionRole).toString(), a->toolTip(0));

    // Unplugged and, before the tree caught up, another camera of the same name at the node.
    auto other = MakeCamera("Camera A");
    other->SetBusInfo("usb-0000:00:14.0-3");
    // Nothing is pumped between the two calls, so the tree meets both changes together. Node and
    // caption end up as they were, which is why the wait below looks at the identity and not at
    // the captions.
    m_system.Remove("/dev/video0");
    m_system.Add("/dev/video0", other);
    ASSERT_TRUE(test_env::PumpUntil(
        [&] { return Find("Camera A") && Record(Find("Camera A")).deviceIdentity != L"platform:fake Camera A"; },
        5000));
    EXPECT_EQ(Record(Find("Camera A")).deviceIdentity, L"usb-0000:00:14.0-3 Camera A");
    EXPECT_EQ(Entries(), (QStringList{"Camera A", "Camera C", "Camera Simulator"}));
}

// One row per error: name becomes the test's suffix, so it must be letters and digits, and message
// is the whole text of the expected box.
struct StartFailure {
    const char* name;
    unsigned long request; // the ioctl that fails
    int error;
    const char* message;
};

class DeviceStartFailureTest : public DeviceHotplugTest, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(DeviceStartFailureTest, ViewCameraNamesTheCameraAndSaysWhatToDo)
{
    auto camera = MakeCamera("Busy Camera");
    camera->FailIoctl(GetParam().request, GetParam().error, 100);
    m_system.Add("/dev/video5", camera);
    ASSERT_TRUE(TreeBecomes({"Camera A", "Camera C", "Busy Camera", "Camera Simulator"}));
    // The session's graph connects the capture pin to a sink and runs the capture filter, as
    // the real graph does.
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>();
    // Runs on each graph before the session uses it. The lambdas keep references to sink and
    // graph, so both must outlive any use of them.
    m_session.prepare = [&](StandInGraph& graph) {
        graph.render = [&sink, &graph](IPin* output) {
            sink->JoinFilterGraph(&graph, L"Sink");
            return output->Connect(sink->InputPin(), nullptr);
        };
        // Passes on the capture filter's own result, so the failing ioctl reaches the session as a
        // failed Run.
        graph.run = [&graph] {
            IBaseFilter* capture = FilterNamed(graph, L"Video Capture");
            return capture ? capture->Run(0) : E_FAIL;
        };
    };
    // OnViewCamera takes no item, so the entry is selected first.
    Tree().SelectItem(Find("Busy Camera"));
    Doc().OnViewCamera();
    EXPECT_EQ(Record(Find("Busy Camera")).active, 0);
    // Comparing the whole list also proves that the failure raised one box and not several.
    EXPECT_EQ(m_messages, QStringList{QString::fromUtf8(GetParam().message)});

    // A camera that simply failed (no reason it could tell) gets no box.
    m_messages.clear();
    Tree().SelectItem(Find("Camera A"));
    m_session.prepare = [](StandInGraph& graph) { graph.runStatus = E_FAIL; };
    Doc().OnViewCamera();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    // The first graph is still kept in m_session.graphs. A DirectShow filter holds its graph
    // without a reference, so the sink is disconnected and told to leave before that graph goes.
    sink->InputPin()->Disconnect();
    sink->JoinFilterGraph(nullptr, nullptr);
}

// The two rows fail at different steps: one when streaming is switched on, the other when the
// format is set.
INSTANTIATE_TEST_SUITE_P(
    Errors, DeviceStartFailureTest,
    ::testing::Values(StartFailure{"NoBandwidth", VIDIOC_STREAMON, ENOSPC,
                                   "\"Busy Camera\" lacks bandwidth: choose a smaller size on its Capture Format page"},
                      StartFailure{"HeldByAnotherProgram", VIDIOC_S_FMT, EBUSY,
                                   "\"Busy Camera\" is being used by another program"}),
    [](const auto& named) { return std::string(named.param.name); });

// The catalogue commands: their states over the selected entry, the Manager menu, View Camera and
// Property on the simulator, and a filter's property pages.
#include "catalogue/ManagerView.h"
#include "catalogue/ShowFilterPropertyPages.h"
#include "catalogue/VidmoDoc.h"
#include "catalogue/record/CameraItem.h"
#include "liveview/CameraView.h"
#include "platform/base/DebugOutput.h"
#include "platform/framework/CmdUI.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/Menu.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/ProfileStore.h"
#include "platform/framework/Resources.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/framework/SingleDocTemplate.h"
#include "platform/framework/WinApp.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/PropertyFrame.h"
#include "simulator/RawVideoDlgTemplate.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/fakes/FakeDeviceSearch.h"
#include "tests/fakes/StandInGraph.h"
#include "tests/fakes/StandInRenderer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

namespace {
constexpr UINT kViewCamera = 32771;
constexpr UINT kProperty = 32772;
constexpr UINT kManagerMenu = 131;
constexpr UINT kFrameResource = 128;

// A capture filter that has property pages (none of them real: the frame shows its own tab).
class PagedFilter final : public StandInFilterBase<ISpecifyPropertyPages> {
public:
    HRESULT pagesStatus = S_OK;
    int pageRequests = 0;
    HRESULT GetPages(CAUUID* pages) override
    {
        // Raised before the status check, so failing requests count as well.
        ++pageRequests;
        if (FAILED(pagesStatus))
            return pagesStatus;
        // An empty list is a valid answer, and with a null array the caller has nothing to free.
        pages->cElems = 0;
        pages->pElems = nullptr;
        return S_OK;
    }
};

// A filter whose name cannot be had.
class NamelessFilter final : public StandInFilterBase<ISpecifyPropertyPages> {
public:
    // Differs from the E_FAIL below, so the status that comes back tells which of the two calls
    // failed.
    HRESULT GetPages(CAUUID*) override { return E_UNEXPECTED; }
    HRESULT QueryFilterInfo(FILTER_INFO*) override { return E_FAIL; }
};

class CatalogueCommandsTest : public ::testing::Test {
protected:
    CatalogueCommandsTest()
        : m_debug([](const std::string&) {}), m_boxes([this](const QString&, const QString& text, unsigned) {
              m_messages << text;
              return IDOK;
          })
    {
    }

    void SetUp() override
    {
        profile_store::SetLocation(QStringLiteral("Quarnel"), QStringLiteral("VidmoCatalogueTest"));
        ResourceSet set;
        set.strings[kFrameResource] = QStringLiteral("Quarnel Camera Manager\n\nVidmo\n\n\n\n");
        set.strings[64000] = QStringLiteral("Local Cameras");
        MenuItemResource manager;
        manager.popup = true;
        manager.text = QStringLiteral("Manager");
        manager.items.push_back({QStringLiteral("&View Camera"), kViewCamera});
        manager.items.push_back({QStringLiteral("&Property ..."), kProperty});
        set.menus[kManagerMenu].popups.push_back(manager);
        Resources::Install(std::move(set));
        m_script.noEnumerator = true;
        m_search = std::make_unique<fake_devices::ScopedDeviceSearch>(m_script);
        m_app.AddDocTemplate(std::make_unique<CSingleDocTemplate>(kFrameResource, RUNTIME_CLASS(CVidmoDoc),
                                                                  RUNTIME_CLASS(catalogue_fixture::TreeAndViewFrame),
                                                                  RUNTIME_CLASS(CManagerView)));
        ASSERT_NE(m_app.GetDocTemplate()->OpenDocumentFile(QString(), FALSE), nullptr);
        Frame().GetSafeHwnd()->resize(640, 400);
        Frame().ShowWindow(SW_SHOW);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        m_app.CloseAllDocuments();
        m_search.reset();
        Resources::Clear();
    }

    catalogue_fixture::TreeAndViewFrame& Frame()
    {
        return *static_cast<catalogue_fixture::TreeAndViewFrame*>(m_app.m_pMainWnd);
    }
    CVidmoDoc& Doc() { return *static_cast<CVidmoDoc*>(m_app.GetDocTemplate()->GetDocument()); }
    CManagerView& Tree() { return *Doc().GetManagerView(); }
    CTreeCtrl& TreeCtrl() { return Tree().GetTreeCtrl(); }
    CCameraView& Camera() { return *Doc().GetCameraView(); }
    HTREEITEM Local() { return TreeCtrl().GetRootItem(); }
    HTREEITEM Simulator() { return TreeCtrl().GetChildItem(Local()); }
    CameraItem& Record(HTREEITEM item) { return *reinterpret_cast<CameraItem*>(TreeCtrl().GetItemData(item)); }

    // Adds a capture-device entry (last under "Local Cameras") holding filter.
    HTREEITEM AddDevice(const QString& name, ComPtr<IBaseFilter> filter)
    {
        HTREEITEM item = TreeCtrl().InsertItem(name, Local(), TVI_LAST);
        auto record = std::make_unique<CameraItem>(CaptureDevice);
        record->filter = std::move(filter);
        // release() hands the record over to the tree: from here on the item data is the only
        // pointer to it.
        TreeCtrl().SetItemData(item, reinterpret_cast<DWORD_PTR>(record.release()));
        return item;
    }

    struct State {
        bool enabled;
        int check;
    };
    State StateOf(UINT id)
    {
        CCmdUI state(id);
        // The update is routed through the frame, as for a menu, so it finds the handler the
        // command itself would reach. TRUE asks for a command without a handler to be disabled.
        state.DoUpdate(&Frame(), TRUE);
        return {state.IsEnabled(), state.GetCheck()};
    }

    // Answers the Raw Video File dialog: OK with UDP on this test's port, or Cancel.
    dialog_driver::Driver Answer(bool ok) const
    {
        // Both values are captured by copy, because the driver runs after Answer has returned.
        return [ok, port = m_port](CDialog& dialog) {
            if (ok) {
                qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_FILENAME))->setText(QStringLiteral("udp:%1").arg(port));
                // 320 by 240 differs from the 176 by 144 a new simulator record starts with, so a
                // test can tell that the dialog's values arrived.
                qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_WIDTH))->setText(QStringLiteral("320"));
                qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_HEIGHT))->setText(QStringLiteral("240"));
                qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK))->click();
            } else {
                qobject_cast<QPushButton*>(dialog.GetDlgItem(IDCANCEL))->click();
            }
        };
    }

    catalogue_fixture::SessionStandIns m_session;
    // Picked anew for each test, so that a port in use elsewhere on the machine does not break the
    // source.
    const unsigned m_port = test_env::FreeUdpPort();
    debug_output::ScopedCapture m_debug;
    message_box::ScopedHandler m_boxes;
    QStringList m_messages;
    fake_devices::Script m_script;
    std::unique_ptr<fake_devices::ScopedDeviceSearch> m_search;
    CWinApp m_app{QStringLiteral("Vidmo")};
};

enum class Entry { None, Root, DeviceWithPages, DeviceWithoutPages, DeviceWithoutFilter, Simulator };

// One row of the state table: the entry to select, the active value to put in its record, and the
// command states expected from that.
struct StateCase {
    const char* name;
    Entry entry;
    int active;
    bool viewEnabled;
    int viewCheck;
    bool propertyEnabled;
};

class CommandStateTest : public CatalogueCommandsTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(CommandStateTest, FollowsTheSelectedEntry)
{
    const StateCase& c = GetParam();
    HTREEITEM selected = nullptr;
    switch (c.entry) {
    case Entry::None:
        break;
    case Entry::Root:
        selected = TreeCtrl().GetNextSiblingItem(Local());
        // With a single root there is no sibling, and Local() serves as well, being a root itself.
        if (!selected)
            selected = Local();
        break;
    case Entry::DeviceWithPages:
        // The temporary from MakeCom lives until the end of this statement; by then the record
        // holds its own reference, which keeps the filter alive.
        selected = AddDevice("Paged", ComPtr<IBaseFilter>(MakeCom<PagedFilter>().get()));
        break;
    case Entry::DeviceWithoutPages:
        selected = AddDevice("Plain", ComPtr<IBaseFilter>(MakeCom<StandInFilter>().get()));
        break;
    case Entry::DeviceWithoutFilter:
        selected = AddDevice("Empty", nullptr);
        break;
    case Entry::Simulator:
        selected = Simulator();
        break;
    }
    if (selected) {
        // Only the flag is set and no session is started: the states are to follow the record
        // alone.
        Record(selected).active = c.active;
        TreeCtrl().SelectItem(selected);
    } else {
        TreeCtrl().SelectItem(nullptr);
    }
    const State view = StateOf(kViewCamera);
    EXPECT_EQ(view.enabled, c.viewEnabled);
    EXPECT_EQ(view.check, c.viewCheck);
    EXPECT_EQ(StateOf(kProperty).enabled, c.propertyEnabled);
    // Nothing is really shown, so the flag is cleared before the teardown can meet a record that
    // claims to be.
    if (selected)
        Record(selected).active = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandStateTest,
    ::testing::Values(StateCase{"NoSelection", Entry::None, 0, false, 0, false},
                      StateCase{"Root", Entry::Root, 0, false, 0, false},
                      StateCase{"DeviceWithPages", Entry::DeviceWithPages, 0, true, 0, true},
                      StateCase{"DeviceWithPagesShown", Entry::DeviceWithPages, 1, true, 1, true},
                      StateCase{"DeviceWithoutPages", Entry::DeviceWithoutPages, 0, true, 0, false},
                      StateCase{"DeviceWithoutFilter", Entry::DeviceWithoutFilter, 0, true, 0, false},
                      StateCase{"Simulator", Entry::Simulator, 0, true, 0, true},
                      StateCase{"SimulatorShown", Entry::Simulator, 1, true, 1, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CatalogueCommandsTest, ARightClickOnACaptionSelectsItAndOpensManagerAtTheMouse)
{
    QTreeWidget* tree = TreeCtrl().GetTreeWidget();
    const QRect row = tree->visualItemRect(Simulator());
    // Five pixels in from the left edge of the item's rectangle lands on the caption.
    const CPoint onLabel(row.left() + 5, row.center().y());
    Tree().OnRButtonDown(MK_RBUTTON, onLabel);
    EXPECT_EQ(TreeCtrl().GetSelectedItem(), Simulator());

    // OnRButtonDown takes client coordinates but OnContextMenu takes screen ones, so the point is
    // converted in between.
    CPoint screen = onLabel;
    Tree().ClientToScreen(&screen);
    QStringList items;
    QPoint shownAt;
    bool viewEnabled = false;
    {
        // The chooser stands in for the user: it sees the finished menu, and returning null
        // dismisses it without running a command.
        popup_menu::ScopedChooser chooser([&](QMenu& menu, const QPoint& at) -> QAction* {
            for (QAction* action : menu.actions())
                items << action->text();
            shownAt = at;
            viewEnabled = popup_menu::FindCommand(menu, kViewCamera)->isEnabled();
            return nullptr;
        });
        Tree().OnContextMenu(&Tree(), screen);
    }
    EXPECT_EQ(items, (QStringList{"&View Camera", "&Property ..."}));
    EXPECT_EQ(shownAt, QPoint(screen.x, screen.y));
    EXPECT_TRUE(viewEnabled);
}

TEST_F(CatalogueCommandsTest, ARightClickOnEmptySpaceNeitherSelectsNorOpensAMenu)
{
    // A known selection first, so that a right click which wrongly cleared or moved it would show.
    TreeCtrl().SelectItem(Local());
    // Far below the few rows of the tree, yet inside the window that SetUp made 400 high.
    const CPoint empty(20, 380);
    Tree().OnRButtonDown(MK_RBUTTON, empty);
    EXPECT_EQ(TreeCtrl().GetSelectedItem(), Local());
    CPoint screen = empty;
    Tree().ClientToScreen(&screen);
    bool shown = false;
    popup_menu::ScopedChooser chooser([&](QMenu&, const QPoint&) -> QAction* {
        shown = true;
        return nullptr;
    });
    Tree().OnContextMenu(&Tree(), screen);
    // Nor does a mouse request beside an entry's caption, whatever is selected.
    TreeCtrl().SelectItem(Simulator());
    RECT label{};
    // TRUE asks for the rectangle of the caption alone; with the full row, the point computed from
    // it would not be beside the text.
    ASSERT_TRUE(TreeCtrl().GetItemRect(Simulator(), &label, TRUE));
    // Same row, 40 pixels past the caption: a label ending at 120 is tested at 160, level with its
    // middle.
    CPoint beside(label.right + 40, (label.top + label.bottom) / 2);
    Tree().ClientToScreen(&beside);
    Tree().OnContextMenu(&Tree(), beside);
    EXPECT_FALSE(shown);
}

// A request from the keyboard comes without a point: the menu is the selected entry's, below its
// caption; with nothing selected there is none.
TEST_F(CatalogueCommandsTest, AKeyboardRequestOpensManagerAtTheSelectedEntryAndNothingWithoutOne)
{
    std::vector<QPoint> shownAt;
    bool viewEnabled = false;
    popup_menu::ScopedChooser chooser([&](QMenu& menu, const QPoint& at) -> QAction* {
        shownAt.push_back(at);
        viewEnabled = popup_menu::FindCommand(menu, kViewCamera)->isEnabled();
        return nullptr;
    });
    TreeCtrl().SelectItem(nullptr);
    // The point (-1, -1) is how Windows marks a context menu request from the keyboard; it is a
    // marker and is not converted to screen coordinates.
    Tree().OnContextMenu(&Tree(), CPoint(-1, -1));
    EXPECT_TRUE(shownAt.empty());

    TreeCtrl().SelectItem(Simulator());
    Tree().OnContextMenu(&Tree(), CPoint(-1, -1));
    RECT label{};
    ASSERT_TRUE(TreeCtrl().GetItemRect(Simulator(), &label, TRUE));
    CPoint below(label.left, label.bottom);
    Tree().ClientToScreen(&below);
    // Comparing the whole vector also checks the count: two requests were made, but only the one
    // with a selection opened a menu.
    EXPECT_EQ(shownAt, (std::vector<QPoint>{QPoint(below.x, below.y)}));
    EXPECT_TRUE(viewEnabled);
}

TEST_F(CatalogueCommandsTest, TheMenuCommandReachesTheDocumentThroughTheMainWindow)
{
    TreeCtrl().SelectItem(Simulator());
    bool dialogShown = false;
    // The wrapper notes that a dialog came up and then cancels it, as the modal loop would
    // otherwise not end.
    dialog_driver::ScopedDriver driver([&](CDialog& dialog) {
        dialogShown = true;
        Answer(false)(dialog);
    });
    // Returning the action makes the menu behave as if Property had been clicked.
    popup_menu::ScopedChooser chooser(
        [](QMenu& menu, const QPoint&) { return popup_menu::FindCommand(menu, kProperty); });
    CPoint screen(10, 10);
    const QRect row = TreeCtrl().GetTreeWidget()->visualItemRect(Simulator());
    screen = CPoint(row.left() + 5, row.center().y());
    Tree().ClientToScreen(&screen);
    Tree().OnContextMenu(&Tree(), screen);
    // A command that is posted to the main window instead of sent runs here, before the flag is
    // read.
    QApplication::processEvents();
    EXPECT_TRUE(dialogShown);
}

TEST_F(CatalogueCommandsTest, TheSimulatorsFirstViewAsksForSettingsCancelShowsNothingOkShowsIt)
{
    TreeCtrl().SelectItem(Simulator());
    CameraItem& simulator = Record(Simulator());
    {
        // Each driver sits in its own block, so that its answer ends before the next one is
        // installed.
        dialog_driver::ScopedDriver driver(Answer(false));
        Frame().ExecuteCommand(kViewCamera);
    }
    EXPECT_FALSE(simulator.filter);
    EXPECT_EQ(Camera().CurrentItem(), nullptr);
    // Cancel has to stop the command before a session is built, so no graph may have been made.
    EXPECT_TRUE(m_session.graphs.empty());

    {
        dialog_driver::ScopedDriver driver(Answer(true));
        Frame().ExecuteCommand(kViewCamera);
    }
    ASSERT_TRUE(simulator.filter);
    EXPECT_EQ(simulator.width, 320);
    EXPECT_EQ(simulator.height, 240);
    // The view holds the very record of the tree, not a copy, so changes to active are seen by the
    // command states too.
    EXPECT_EQ(Camera().CurrentItem(), &simulator);
    EXPECT_EQ(simulator.active, 1);
    EXPECT_EQ(StateOf(kViewCamera).check, 1);
    EXPECT_FALSE(StateOf(kProperty).enabled);

    // Again: the view stops it, and no dialog is asked for.
    dialog_driver::ScopedDriver noDialog([](CDialog&) { ADD_FAILURE() << "no dialog while shown"; });
    Frame().ExecuteCommand(kViewCamera);
    EXPECT_EQ(Camera().CurrentItem(), nullptr);
    EXPECT_EQ(simulator.active, 0);
    // And again: it starts from its existing source.
    Frame().ExecuteCommand(kViewCamera);
    EXPECT_EQ(Camera().CurrentItem(), &simulator);
    // One graph for the accepted dialog and one for the restart: stopping gives up the graph,
    // while the source stays in the record.
    EXPECT_EQ(m_session.graphs.size(), 2u);
}

TEST_F(CatalogueCommandsTest, ASecondAcceptedDialogReleasesTheOldSourceAndTakesANewOne)
{
    TreeCtrl().SelectItem(Simulator());
    CameraItem& simulator = Record(Simulator());
    {
        dialog_driver::ScopedDriver driver(Answer(true));
        Frame().ExecuteCommand(kProperty);
    }
    ASSERT_TRUE(simulator.filter);
    // A value the dialog does not give: finding 320 again afterwards proves that the second dialog
    // was applied.
    simulator.width = 1;
    {
        // The same port: the new source can bind it only when the old one is gone already.
        dialog_driver::ScopedDriver driver(Answer(true));
        Frame().ExecuteCommand(kProperty);
    }
    ASSERT_TRUE(simulator.filter);
    EXPECT_EQ(simulator.width, 320);
    // A source that failed to bind its port would leave the filter empty or bring up a message;
    // neither may happen.
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
}

TEST_F(CatalogueCommandsTest, ASourceThatCannotBeBuiltLeavesTheSimulatorWithout)
{
    TreeCtrl().SelectItem(Simulator());
    CameraItem& simulator = Record(Simulator());
    {
        dialog_driver::ScopedDriver driver(Answer(true));
        Frame().ExecuteCommand(kProperty);
    }
    // A second simulator source on the port that the first one still holds cannot be built.
    ComPtr<IBaseFilter> holder = simulator.filter;
    {
        // holder keeps the first source alive and with it the port, so releasing the record's
        // reference does not free the port for the new source.
        dialog_driver::ScopedDriver driver(Answer(true));
        Frame().ExecuteCommand(kProperty);
    }
    // The old source is given up before the new one is tried, so a failure leaves none and does
    // not bring the old one back.
    EXPECT_FALSE(simulator.filter);
    // AddRef returns the new count: 2 is holder plus this call, so the record kept no reference.
    // The Release below restores the balance.
    EXPECT_EQ(holder->AddRef(), 2u);
    holder->Release();
}

TEST_F(CatalogueCommandsTest, NewWhileTheSimulatorIsShownEndsTheSessionFirst)
{
    TreeCtrl().SelectItem(Simulator());
    {
        dialog_driver::ScopedDriver driver(Answer(true));
        Frame().ExecuteCommand(kViewCamera);
    }
    ASSERT_NE(Camera().CurrentItem(), nullptr);
    // New replaces the records, the shown one included, so the session must end first or the
    // camera view would keep a pointer to a record that is gone.
    EXPECT_TRUE(Doc().OnNewDocument());
    EXPECT_EQ(Camera().CurrentItem(), nullptr);
    EXPECT_FALSE(Camera().HasGraph());
    // The record is looked up afresh, since one fetched before New would no longer be valid.
    EXPECT_EQ(Record(Simulator()).active, 0);
}

TEST(ShowFilterPropertyPagesTest, ShowsTheFrameCaptionedWithTheFiltersNameInItsGraph)
{
    ComPtr<PagedFilter> filter = MakeCom<PagedFilter>();
    ComPtr<StandInGraph> graph = MakeCom<StandInGraph>();
    // Joining gives the filter both its graph and the name that is expected as the caption.
    filter->JoinFilterGraph(graph.get(), L"Video Capture");
    // Counted after the join. QueryFilterInfo hands out the graph with a reference the caller must
    // release, so an equal count afterwards shows that it was.
    const ULONG graphRefs = graph->RefCountForTesting();
    QString caption;
    // The hook receives the dialog and returns at once, so the test does not wait for it to be
    // closed.
    property_frame::ScopedHook hook([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        return 0;
    });
    EXPECT_EQ(ShowFilterPropertyPages(filter.get(), nullptr), S_OK);
    EXPECT_EQ(caption, "Video Capture");
    EXPECT_EQ(graph->RefCountForTesting(), graphRefs);
    EXPECT_EQ(filter->RefCountForTesting(), 1u);
}

TEST(ShowFilterPropertyPagesTest, ReturnsTheFirstFailingStatusAndShowsNothing)
{
    bool shown = false;
    property_frame::ScopedHook hook([&](QDialog&) {
        shown = true;
        return 0;
    });
    EXPECT_EQ(ShowFilterPropertyPages(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(ShowFilterPropertyPages(MakeCom<StandInFilter>().get(), nullptr), E_NOINTERFACE);
    // The E_FAIL comes from QueryFilterInfo; the E_UNEXPECTED of its GetPages would show up if
    // pages were asked for first.
    EXPECT_EQ(ShowFilterPropertyPages(MakeCom<NamelessFilter>().get(), nullptr), E_FAIL);
    ComPtr<PagedFilter> failing = MakeCom<PagedFilter>();
    failing->pagesStatus = E_OUTOFMEMORY;
    EXPECT_EQ(ShowFilterPropertyPages(failing.get(), nullptr), E_OUTOFMEMORY);
    // The filter was asked exactly once: its failure is passed on and not tried again.
    EXPECT_EQ(failing->pageRequests, 1);
    EXPECT_FALSE(shown);
}
} // namespace

// The panes' pop-up menus in the main window: the view a mouse press activates, the item states
// and the status-bar prompts the menus show.
#include "app/MainFrm.h"
#include "app/VidmoApp.h"
#include "app/resources/VidmoResources.h"
#include "app/resources/ids/Resource.h"
#include "catalogue/ManagerView.h"
#include "catalogue/VidmoDoc.h"
#include "liveview/CameraView.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/Resources.h"
#include "platform/framework/StatusBar.h"
#include "tests/fakes/FakeDeviceSearch.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
class PaneMenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resources and the device search are put in place before the application object
        // exists, so that its start finds both.
        InstallVidmoResources();
        m_search = std::make_unique<fake_devices::ScopedDeviceSearch>(m_script);
        m_app = std::make_unique<CVidmoApp>();
        // A failed ASSERT here ends SetUp(), and the test body is then skipped; TearDown() still
        // runs.
        ASSERT_TRUE(AfxWinInit());
        // Emptied between AfxWinInit() and InitInstance(), so the start does not depend on how the
        // test program was invoked.
        m_app->m_lpCmdLine.clear();
        ASSERT_TRUE(m_app->InitInstance());
    }
    void TearDown() override
    {
        // The reverse of SetUp(): the application goes first, while the search and the resources
        // it was started with are still there.
        m_app.reset();
        m_search.reset();
        Resources::Clear();
    }

    CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(m_app->m_pMainWnd); }
    CManagerView* TreeView() { return dynamic_cast<CVidmoDoc*>(Frame()->GetActiveDocument())->GetManagerView(); }
    CCameraView* Pane() { return dynamic_cast<CCameraView*>(Frame()->GetSplitterWnd().GetPane(0, 1)); }
    QWidget* PaneWidget() { return Pane()->GetSafeHwnd(); }
    QWidget* TreeViewport() { return TreeView()->GetTreeCtrl().GetTreeWidget()->viewport(); }
    QTreeWidgetItem* Simulator()
    {
        return TreeView()
            ->GetTreeCtrl()
            .GetTreeWidget()
            ->findItems(QStringLiteral("Camera Simulator"), Qt::MatchExactly | Qt::MatchRecursive)
            .value(0);
    }
    QPoint SimulatorCaption()
    {
        const QRect row = TreeView()->GetTreeCtrl().GetTreeWidget()->visualItemRect(Simulator());
        return QPoint(row.left() + 5, row.center().y());
    }

    // A press of button at pos, as the window system delivers it: no focus change comes with it
    // (the window need not be the active one).
    static void Press(QWidget* widget, const QPoint& pos, Qt::MouseButton button)
    {
        const QPointF global(widget->mapToGlobal(pos));
        // The press names the button both as the cause and as held down; the release below holds
        // none. sendEvent() delivers directly, so the view's reaction is complete when Press()
        // returns.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, button, button, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    // A right click at pos: the press, then the menu request; run(menu) while the menu is open,
    // after which the menu is closed if it is still open.
    void RightClick(QWidget* widget, const QPoint& pos, const std::function<void(QMenu&)>& run)
    {
        Press(widget, pos, Qt::RightButton);
        // Queued before the request is sent, because the request does not return until the menu
        // closes; the timer fires inside the menu's own event loop. If no popup is open by then,
        // run is not called and the caller's result stays empty, which its size check reports.
        QTimer::singleShot(0, [run] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            run(*menu);
            if (menu->isVisible())
                menu->hide();
        });
        QContextMenuEvent request(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
        QApplication::sendEvent(widget, &request);
    }

    // Declared before the search that is built from it, so it is destroyed after it.
    fake_devices::Script m_script;
    std::unique_ptr<fake_devices::ScopedDeviceSearch> m_search;
    std::unique_ptr<CVidmoApp> m_app;
    // Answers each message box with OK, so none can hold up a test. As a member it is in force
    // before SetUp() and until after TearDown().
    message_box::ScopedHandler m_boxes{[](const QString&, const QString&, unsigned) { return IDOK; }};
};

TEST_F(PaneMenusTest, APressOfAnyButtonMakesTheViewUnderItTheActiveOne)
{
    // Each round ends with the tree active again, which is the state the next round's first
    // assertion demands.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(static_cast<int>(button));
        ASSERT_EQ(Frame()->GetActiveView(), TreeView());
        Press(PaneWidget(), QPoint(30, 30), button);
        EXPECT_EQ(Frame()->GetActiveView(), Pane());
        Press(TreeViewport(), QPoint(5, 300), button);
        EXPECT_EQ(Frame()->GetActiveView(), TreeView());
    }
}

// A copy of an item's state, since the checks run after the menu has closed.
struct ShownItem {
    QString text;
    bool enabled;
    bool checked;
};

// One entry for each action, so a separator would count too and change the sizes the tests expect.
std::vector<ShownItem> Items(QMenu& menu)
{
    std::vector<ShownItem> items;
    for (QAction* action : menu.actions())
        items.push_back({action->text(), action->isEnabled(), action->isChecked()});
    return items;
}

// The first right click on the pane, the tree active until then, shows the renderers enabled with
// the choice checked; a right click on an entry while the pane is active shows the tree's menu
// with the entry's states.
TEST_F(PaneMenusTest, TheFirstRightClickOnEitherPaneShowsItsMenuWithTheHandlersStates)
{
    std::vector<ShownItem> pane;
    RightClick(PaneWidget(), QPoint(40, 40), [&](QMenu& menu) { pane = Items(menu); });
    ASSERT_EQ(pane.size(), 8u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(pane[i].enabled) << pane[i].text.toStdString();
    EXPECT_TRUE(pane[0].checked);
    EXPECT_FALSE(pane[1].checked);
    EXPECT_FALSE(pane[2].checked);
    // After the separator, the session's items wait for a session.
    for (std::size_t i = 4; i < pane.size(); ++i)
        EXPECT_FALSE(pane[i].enabled) << pane[i].text.toStdString();
    ASSERT_EQ(Frame()->GetActiveView(), Pane());

    std::vector<ShownItem> tree;
    RightClick(TreeViewport(), SimulatorCaption(), [&](QMenu& menu) { tree = Items(menu); });
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].text, "&View Camera");
    EXPECT_TRUE(tree[0].enabled);
    EXPECT_FALSE(tree[0].checked);
    EXPECT_TRUE(tree[1].enabled) << "the simulator's settings while it is not shown";
}

// The name becomes the suffix of the test's name, so it must be unique and purely alphanumeric.
// The prompt is the part of the command's string before the line break.
struct PromptCase {
    const char* name;
    bool pane;
    UINT command;
    const char* prompt;
};

// Adds the parameter to the fixture, which is itself derived from a plain Test.
class PopupPromptTest : public PaneMenusTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PopupPromptTest, TheHighlightedItemsPromptShowsUntilTheMenuCloses)
{
    const PromptCase& c = GetParam();
    CStatusBar& status = Frame()->GetStatusBar();
    QString whileOpen;
    RightClick(c.pane ? PaneWidget() : TreeViewport(), c.pane ? QPoint(40, 40) : SimulatorCaption(), [&](QMenu& menu) {
        menu.setActiveAction(popup_menu::FindCommand(menu, c.command));
        whileOpen = status.GetPaneText(0);
    });
    EXPECT_EQ(whileOpen, QString::fromUtf8(c.prompt));
    EXPECT_EQ(status.GetPaneText(0), "Ready");
}

INSTANTIATE_TEST_SUITE_P(
    Menus, PopupPromptTest,
    ::testing::Values(PromptCase{"PaneVmr9", true, ID_VIEW_VMR9, "Use video mixing renderer 9(Direct 3D)"},
                      PromptCase{"PaneEvr", true, ID_VIEW_EVR, "Use enhanced video renderer"},
                      PromptCase{"TreeViewCamera", false, ID_VIEW_CAMERA, "View current selected camera"},
                      PromptCase{"TreeProperty", false, ID_PROPERTY, "Property"}),
    [](const auto& row) { return std::string(row.param.name); });
} // namespace

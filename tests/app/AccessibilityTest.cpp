// The main window as assistive tools read and drive it: names, states and actions of the menus,
// the camera tree, the camera pane and the status bar, in both languages.
#include "app/MainFrm.h"
#include "app/VidmoApp.h"
#include "app/resources/VidmoResources.h"
#include "app/resources/ids/Resource.h"
#include "catalogue/ManagerView.h"
#include "catalogue/VidmoDoc.h"
#include "liveview/CameraView.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/Resources.h"
#include "platform/framework/StatusBar.h"
#include "tests/fakes/FakeDeviceSearch.h"
#include "tests/support/TestEnvironment.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {
// Starts the whole application over a scripted device search and reads it through Qt's
// accessibility interfaces, comparing what a screen reader would get with the widgets behind it.
// Each test calls Start itself, which leaves it free to choose a language first. The accessors
// reach the window, the document, the tree and the menus through m_app, so they are of use only
// after Start has succeeded. States and menu entries are read with the menus closed, after an idle
// update where the test needs one.
class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override { InstallVidmoResources(); }
    void TearDown() override
    {
        // The application goes first, while the search and the resources it was started with are
        // still in place.
        m_app.reset();
        m_search.reset();
        Resources::Clear();
    }

    void Start()
    {
        m_search = std::make_unique<fake_devices::ScopedDeviceSearch>(m_script);
        m_app = std::make_unique<CVidmoApp>();
        ASSERT_TRUE(AfxWinInit());
        m_app->m_lpCmdLine.clear();
        ASSERT_TRUE(m_app->InitInstance());
    }

    // Null when there is no main window; Window, Doc and TreeWidget go through this pointer
    // without a check.
    CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(m_app->m_pMainWnd); }
    QMainWindow* Window() { return static_cast<QMainWindow*>(Frame()->GetSafeHwnd()); }
    CVidmoDoc* Doc() { return dynamic_cast<CVidmoDoc*>(Frame()->GetActiveDocument()); }
    QTreeWidget* TreeWidget() { return Doc()->GetManagerView()->GetTreeCtrl().GetTreeWidget(); }
    // The top-level menu of the menu bar at position.
    QMenu* BarMenu(int position) { return Window()->menuBar()->actions().at(position)->menu(); }
    // The accessible item of menu's entry at position, as the menu hands it to a screen reader.
    static QAccessibleInterface* MenuItem(QMenu* menu, int position)
    {
        // position counts separators too, so it matches an index into menu->actions().
        QAccessibleInterface* accessibleMenu = QAccessible::queryAccessibleInterface(menu);
        return accessibleMenu ? accessibleMenu->child(position) : nullptr;
    }
    static QString Name(QAccessibleInterface* accessible)
    {
        // A missing item yields a text that no expected name equals, so the comparison fails with
        // a readable message and no null pointer is followed.
        return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<none>");
    }

    fake_devices::Script m_script;
    std::unique_ptr<fake_devices::ScopedDeviceSearch> m_search;
    std::unique_ptr<CVidmoApp> m_app;
    // In place from the fixture's construction, so a box shown during start-up gets IDOK at once
    // and does not wait for a user.
    message_box::ScopedHandler m_boxes{[](const QString&, const QString&, unsigned) { return IDOK; }};
};

TEST_F(AccessibilityTest, TheTreeOffersItsShownRowsAloneAndToggleSelectsTheRowsOwnEntry)
{
    Start();
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(TreeWidget());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->role(), QAccessible::Tree);
    QStringList rows;
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface* row = tree->child(i);
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->role(), QAccessible::TreeItem) << i;
        // The way back must agree with the way down: the row's index and its parent lead to where
        // it was found.
        EXPECT_EQ(tree->indexOfChild(row), i);
        EXPECT_EQ(row->parent(), tree);
        rows << Name(row);
    }
    // No device was added to m_script, so Camera Simulator is the only entry between Local Cameras
    // and Camera Groups.
    EXPECT_EQ(rows, (QStringList{"Local Cameras", "Camera Simulator", "Camera Groups", "Contact Groups",
                                 "Quarnel Support Contacts", "Quarnel Demo Cameras", "Black List"}));

    // Each row's Toggle selects that row's own entry, a child under its root as well as a root.
    for (int target : {1, 4, 0}) {
        // The targets 1, 4 and 0 move the selection down the tree and then back up to the first
        // row.
        QAccessibleInterface* row = tree->child(target);
        QAccessibleActionInterface* actions = row->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        actions->doAction(QAccessibleActionInterface::toggleAction());
        ASSERT_NE(TreeWidget()->currentItem(), nullptr);
        EXPECT_EQ(TreeWidget()->currentItem()->text(0), rows.at(target));
        // Every row is checked, not just the target, so the row selected in the round before must
        // have lost its selection.
        for (int i = 0; i < tree->childCount(); ++i)
            EXPECT_EQ(tree->child(i)->state().selected, i == target) << "Toggle on row " << target << ", row " << i;
    }

    // New rebuilds the tree: the rows read afresh, with the same entries.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_NEW));
    // The interface was fetched before New and is asked again here, so the tree widget must
    // outlive the rebuild while its rows are replaced.
    ASSERT_EQ(tree->childCount(), 7);
    EXPECT_EQ(Name(tree->child(1)), QStringLiteral("Camera Simulator"));
}

TEST_F(AccessibilityTest, ATreeRowIsFocusedOnlyWhileTheTreeHasTheKeyboard)
{
    Start();
    // A widget holds the keyboard focus only in the active window, so the window is activated
    // before the tree asks for the focus. Both may take effect through events, hence the wait of
    // up to 2000 ms.
    Window()->activateWindow();
    QApplication::setActiveWindow(Window());
    TreeWidget()->setFocus();
    ASSERT_TRUE(test_env::PumpUntil([this] { return TreeWidget()->hasFocus(); }, 2000));
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(TreeWidget());
    const int current = TreeWidget()->currentIndex().row();
    ASSERT_EQ(current, 0);
    EXPECT_TRUE(tree->child(0)->state().focused);
    // A dialog over the window holds the one focused object.
    bool focusedBehindDialog = true;
    // The driver runs while the About box is open, and its EndDialog lets the command below
    // return. focusedBehindDialog starts out true, so the test also fails if no dialog ever
    // appears.
    dialog_driver::ScopedDriver driver([&](CDialog& dialog) {
        dialog.Window()->activateWindow();
        QApplication::setActiveWindow(dialog.Window());
        test_env::PumpUntil([&] { return dialog.Window()->isActiveWindow(); }, 2000);
        focusedBehindDialog = tree->child(0)->state().focused;
        dialog.EndDialog(IDOK);
    });
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_APP_ABOUT));
    EXPECT_FALSE(focusedBehindDialog);
}

TEST_F(AccessibilityTest, MenuItemsAreNamedWithoutTheirShortcutWhichIsTheirKeyBinding)
{
    Start();
    QAccessibleInterface* item = MenuItem(BarMenu(0), 0);
    // The expected name is "New": the ampersand that marks the mnemonic is no part of what is read
    // out, nor is the shortcut.
    EXPECT_EQ(Name(item), QStringLiteral("&New").remove(QLatin1Char('&')));
    ASSERT_NE(item->actionInterface(), nullptr);
    EXPECT_EQ(item->text(QAccessible::Accelerator), QStringLiteral("Ctrl+N"));
    // The menu still shows the shortcut beside the caption, and the accelerator still runs New.
    EXPECT_EQ(BarMenu(0)->actions().at(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(Frame()->GetMenu()->GetSubMenu(0)->GetMenuString(ID_FILE_NEW, MF_BYCOMMAND),
              QStringLiteral("&New\tCtrl+N"));
    // The caption is "Save &As...", so an ampersand in the middle of the text must go as well.
    EXPECT_EQ(Name(MenuItem(BarMenu(0), 3)), QStringLiteral("Save As..."));
}

TEST_F(AccessibilityTest, ClosedMenusAlreadyShowTheStatesAndEntriesTheyOpenWith)
{
    Start();
    m_app->AddToRecentFileList(QStringLiteral("/tmp/recent-one.cam"));
    // No menu is opened in this test; the idle update alone has to bring their states and the
    // recent files up to date.
    Frame()->OnIdleUpdateCmdUI();
    // Edit: nothing handles Undo, Cut, Copy or Paste.
    QMenu* edit = BarMenu(1);
    for (QAction* action : edit->actions()) {
        if (!action->isSeparator()) {
            // The index is taken from the full action list, separators included, which is how
            // MenuItem counts.
            EXPECT_TRUE(MenuItem(edit, edit->actions().indexOf(action))->state().disabled)
                << action->text().toStdString();
        }
    }
    // View: the bars' items are check items, both checked.
    QMenu* view = BarMenu(2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(view->actions().at(i)->isCheckable()) << i;
        EXPECT_TRUE(MenuItem(view, i)->state().checked) << i;
    }
    // File: the recent file stands where the list goes, and stays the same object between updates.
    QMenu* file = BarMenu(0);
    QStringList shown;
    for (QAction* action : file->actions()) {
        if (action->isVisible() && !action->isSeparator())
            shown << action->text();
    }
    EXPECT_EQ(shown, (QStringList{"&New", "&Open...", "&Save", "Save &As...", "&1 /tmp/recent-one.cam", "E&xit"}));
    // Index 5 counts hidden entries and separators as well; in shown, the same entry is number 4.
    // Comparing the pointers after a second update proves that the action is kept and not replaced
    // by an equal one.
    QAction* entry = file->actions().at(5);
    Frame()->OnIdleUpdateCmdUI();
    EXPECT_EQ(file->actions().at(5), entry);
}

TEST_F(AccessibilityTest, APressOnAMenuBarItemAnswersAtOnceClosesTheMenuAndThenRunsTheCommand)
{
    Start();
    QMenu* help = BarMenu(3);
    // popup returns at once, unlike exec, so the test goes on with the menu open and can see the
    // press close it.
    help->popup(QPoint(0, 0));
    ASSERT_TRUE(test_env::PumpUntil([help] { return help->isVisible(); }, 2000));
    bool shown = false;
    dialog_driver::ScopedDriver driver([&](CDialog& dialog) {
        shown = true;
        dialog.EndDialog(IDOK);
    });
    QAccessibleInterface* about = MenuItem(help, 0);
    ASSERT_EQ(Name(about), QStringLiteral("About Vidmo..."));
    // The press must return before the command runs, because a modal box opened inside it would
    // hold the caller until the box closed. So shown is still false here, and becomes true only
    // once events are pumped.
    about->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(shown) << "the About box ran inside the press";
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(test_env::PumpUntil([&] { return shown; }, 2000));
}

TEST_F(AccessibilityTest, TheStatusBarsIndicatorsAreNamedByWhatTheyShow)
{
    Start();
    const QList<QLabel*> labels = Window()->statusBar()->findChildren<QLabel*>();
    int indicators = 0;
    for (QLabel* label : labels) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
        // The message pane is named for its role and not for its text, so it is left out of the
        // comparison.
        if (Name(accessible) == QStringLiteral("Message"))
            continue;
        ++indicators;
        // An indicator whose lock is off shows an empty text, and its name must then be empty too.
        EXPECT_EQ(Name(accessible), label->text());
    }
    EXPECT_EQ(indicators, 3);
}

TEST_F(AccessibilityTest, TheWindowsPartsAndThePaneAreNamedInTheResourcesLanguage)
{
    struct Case {
        LANGID language;
        QStringList names; // menu bar, toolbar, status bar, message, panes, tree, pane
    };
    const Case cases[] = {
        {LANG_ENGLISH_US, {"Menu Bar", "Toolbar", "Status Bar", "Message", "Panes", "Cameras", "Camera view"}},
        {LANG_CHINESE_PRC, {"菜单栏", "工具栏", "状态栏", "消息", "窗格", "摄像头", "摄像头视图"}},
    };
    for (const Case& c : cases) {
        // Set before Start, so the window is built in this language, and held until the
        // application of this round is gone.
        Resources::ScopedLanguage language(c.language);
        Start();
        QStringList names;
        names << Window()->menuBar()->accessibleName() << Window()->findChild<QToolBar*>()->accessibleName()
              << Window()->statusBar()->accessibleName();
        for (QLabel* label : Window()->statusBar()->findChildren<QLabel*>()) {
            // The indicators carry no accessible name of their own, so the message pane is the one
            // label that adds to the list.
            if (!label->accessibleName().isEmpty())
                names << label->accessibleName();
        }
        names << Window()->findChild<QSplitter*>()->accessibleName() << TreeWidget()->accessibleName()
              << Frame()->GetSplitterWnd().GetPane(0, 1)->GetSafeHwnd()->accessibleName();
        EXPECT_EQ(names, c.names) << c.language;
        // Start constructs the new application before its assignment would destroy the old one, so
        // the old one is removed here first; otherwise two would exist at once.
        m_app.reset();
        m_search.reset();
    }
}
} // namespace

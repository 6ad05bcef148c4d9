// Menus from resources and pop-up tracking: item states from update handlers, the chosen command's delivery.
#include "platform/framework/Menu.h"
#include "platform/framework/CmdUI.h"
#include "platform/framework/Resources.h"
#include "platform/framework/View.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Installs a small menu resource, loads it as a CMenu and tracks its pop-up with an OwnerView as
// the command target. Tracking first asks the owner for the state of each item, then takes a
// choice and either posts the command or returns it. Some tests supply the choice through a
// ScopedChooser, while the gesture tests open the real menu and send it events. A posted command
// reaches the owner only when events are processed, so the counters are read after processEvents.
constexpr UINT kMenuId = 9;
constexpr UINT kHandled = 200;
constexpr UINT kUnhandled = 201;
constexpr UINT kChecked = 202;

class OwnerView : public CView {
public:
    OwnerView()
    {
        // kUnhandled is mapped nowhere in this class, which is why its item comes up disabled.
        MapCommand(kHandled, [this] { ++handled; });
        MapCommand(kChecked, [this] { ++checkedRuns; });
        // Sets only the check mark; the item is enabled because its command has a handler.
        MapUpdateCommandUI(kChecked, [](CCmdUI* ui) { ui->SetCheck(1); });
    }
    void OnDraw(CDC*) override {}
    int handled = 0;
    int checkedRuns = 0;
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceSet set;
        MenuItemResource popup;
        popup.popup = true;
        popup.text = QStringLiteral("Popup");
        popup.items.push_back({QStringLiteral("&Handled"), kHandled});
        popup.items.push_back({QStringLiteral("&Unhandled"), kUnhandled});
        // The separator takes position 2, so the checked item is at position 3.
        MenuItemResource separator;
        separator.separator = true;
        popup.items.push_back(separator);
        popup.items.push_back({QStringLiteral("&Checked"), kChecked});
        set.menus[kMenuId].popups.push_back(popup);
        // The set is installed for the whole process, so TearDown has to clear it before another
        // test installs its own.
        Resources::Install(std::move(set));
        ASSERT_TRUE(m_owner.Create(nullptr, 0, nullptr));
    }
    void TearDown() override { Resources::Clear(); }

    OwnerView m_owner;
};

TEST_F(MenuTest, LoadsTheResourceStructure)
{
    CMenu menu;
    EXPECT_FALSE(menu.LoadMenu(12345));
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 4);
    EXPECT_EQ(popup->GetMenuItemID(0), kHandled);
    // A separator counts as an item and has a position, but its command is 0.
    EXPECT_EQ(popup->GetMenuItemID(2), 0u);
    EXPECT_EQ(popup->GetMenuState(2, MF_BYPOSITION), MF_SEPARATOR);
    // The text keeps its ampersand; it is not the display form.
    EXPECT_EQ(popup->GetMenuString(kHandled, MF_BYCOMMAND), "&Handled");
}

TEST_F(MenuTest, TrackingUpdatesItemsAndPostsTheChosenCommandToTheOwner)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    CMenu* popup = menu.GetSubMenu(0);
    QPoint shownAt;
    // Each flag starts as the opposite of what is expected, so a chooser that is never called
    // fails the test.
    bool handledEnabled = false, unhandledEnabled = true, checked = false;
    {
        // The chooser stands in for the user: it gets the menu after the items were updated, and
        // the action it returns counts as the pick.
        popup_menu::ScopedChooser chooser([&](QMenu& shown, const QPoint& at) {
            shownAt = at;
            handledEnabled = popup_menu::FindCommand(shown, kHandled)->isEnabled();
            unhandledEnabled = popup_menu::FindCommand(shown, kUnhandled)->isEnabled();
            checked = popup_menu::FindCommand(shown, kChecked)->isChecked();
            return popup_menu::FindCommand(shown, kHandled);
        });
        EXPECT_TRUE(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 40, 60, &m_owner));
    }
    EXPECT_EQ(shownAt, QPoint(40, 60));
    EXPECT_TRUE(handledEnabled);
    EXPECT_FALSE(unhandledEnabled);
    EXPECT_TRUE(checked);
    EXPECT_EQ(m_owner.handled, 0) << "the command arrives after the menu has closed";
    // Delivers the posted command; before this the handler must not have run.
    QApplication::processEvents();
    EXPECT_EQ(m_owner.handled, 1);
}

TEST_F(MenuTest, ADisabledChoiceOrNoChoiceSendsNothing)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    // One round picks the disabled item and the other picks no command; both have to come back as
    // 0.
    for (UINT choice : {kUnhandled, 0u}) {
        popup_menu::ScopedChooser chooser(
            [choice](QMenu& shown, const QPoint&) { return popup_menu::FindCommand(shown, choice); });
        EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &m_owner), 0);
    }
    {
        popup_menu::ScopedChooser chooser(
            [](QMenu& shown, const QPoint&) { return popup_menu::FindCommand(shown, kChecked); });
        // The same flag with an enabled item gives its command, 202, so the zeros above come from
        // the choice and not from the flag.
        EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &m_owner), static_cast<BOOL>(kChecked));
    }
    // Without this a command posted by mistake would still be waiting and the counters would prove
    // nothing.
    QApplication::processEvents();
    EXPECT_EQ(m_owner.handled, 0);
    EXPECT_EQ(m_owner.checkedRuns, 0) << "TPM_RETURNCMD hands the command back instead of sending it";
}
// How a user picks the item of command nID from the open pop-up menu.
enum class Gesture { Mouse, Keys, Mnemonic, AccessiblePress };

struct GestureCase {
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    Gesture gesture;
};

// A failed ASSERT leaves only this function, not the test that called it. The menu then stays
// open, and the caller's timer has to close it.
void Pick(QMenu& menu, UINT nID, Gesture gesture)
{
    QAction* item = popup_menu::FindCommand(menu, nID);
    ASSERT_NE(item, nullptr);
    // In the menu's own coordinates; the mouse events need the global position as well.
    const QPoint at = menu.actionGeometry(item).center();
    const auto key = [&menu](int code, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(&menu, &press);
    };
    switch (gesture) {
    case Gesture::Mouse: {
        const QPointF global(menu.mapToGlobal(at));
        // The move comes first so that the item is the active one when the button goes down.
        QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&menu, &move);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&menu, &press);
        // The fifth argument lists the buttons still held, which after the release is none.
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&menu, &release);
        break;
    }
    case Gesture::Keys:
        // Down to the item (past the separator and what the style skips), then Return.
        for (qsizetype i = 0; i < menu.actions().size() && menu.activeAction() != item; ++i)
            key(Qt::Key_Down);
        // The loop stops after as many steps as there are actions, so an item that cannot be
        // reached fails here instead of looping forever.
        ASSERT_EQ(menu.activeAction(), item);
        key(Qt::Key_Return);
        break;
    case Gesture::Mnemonic:
        // The letter belongs to "&Checked", so this gesture picks that item whatever nID says.
        key(Qt::Key_C, QStringLiteral("c"));
        break;
    case Gesture::AccessiblePress: {
        // What a screen reader does: the item's own press action, not the menu's activation.
        QAccessibleInterface* menuFace = QAccessible::queryAccessibleInterface(&menu);
        ASSERT_NE(menuFace, nullptr);
        // The index among the actions, separator included, serves as the index of the accessible
        // child.
        const int index = static_cast<int>(menu.actions().indexOf(item));
        QAccessibleInterface* itemFace = menuFace->child(index);
        ASSERT_NE(itemFace, nullptr);
        ASSERT_NE(itemFace->actionInterface(), nullptr);
        itemFace->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        break;
    }
    }
}

// Takes the resource and the owner from MenuTest and adds the gesture as parameter.
class PopupGestureTest : public MenuTest, public ::testing::WithParamInterface<GestureCase> {};

// The checked item is chosen: its command runs exactly once after the menu closed, and the
// check mark the menu shows stays the update handler's (choosing a checked item flips no mark).
TEST_P(PopupGestureTest, TheChosenItemRunsItsCommandOnceAndKeepsTheHandlersCheckMark)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    // Fetched before tracking, because the timer below needs the menu as its context and
    // TrackPopupMenu does not return until the menu has closed.
    QMenu* shown = menu.GetSubMenu(0)->GetSafeHmenu();
    bool checkedWhenPicked = false;
    bool stillOpen = false;
    // Queued now, but it fires only inside the event loop of TrackPopupMenu, when the menu is up.
    QTimer::singleShot(0, shown, [&] {
        checkedWhenPicked = popup_menu::FindCommand(*shown, kChecked)->isChecked();
        Pick(*shown, kChecked, GetParam().gesture);
        // A menu that ignored the gesture closes here, so that the test ends and fails.
        QTimer::singleShot(200, shown, [&] {
            // Becomes true only if the gesture left the menu open; after a working gesture it is
            // hidden by now.
            stillOpen = shown->isVisible();
            shown->hide();
        });
    });
    EXPECT_TRUE(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RIGHTBUTTON, 20, 20, &m_owner));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(stillOpen) << "the menu closes once an item is chosen";
    EXPECT_TRUE(checkedWhenPicked);
    EXPECT_TRUE(popup_menu::FindCommand(*shown, kChecked)->isChecked());
    // Read after both processEvents calls, so a command delivered twice would show as 2.
    EXPECT_EQ(m_owner.checkedRuns, 1);
    EXPECT_EQ(m_owner.handled, 0);
}

INSTANTIATE_TEST_SUITE_P(Gestures, PopupGestureTest,
                         ::testing::Values(GestureCase{"Mouse", Gesture::Mouse}, GestureCase{"Keys", Gesture::Keys},
                                           GestureCase{"Mnemonic", Gesture::Mnemonic},
                                           GestureCase{"AccessiblePress", Gesture::AccessiblePress}),
                         [](const auto& row) { return std::string(row.param.name); });
} // namespace

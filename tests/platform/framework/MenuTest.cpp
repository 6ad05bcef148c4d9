// Menus from resources and pop-up tracking: item states from update handlers, the chosen command's delivery.
#include "platform/framework/CmdUI.h"
#include "platform/framework/Menu.h"
#include "platform/framework/Resources.h"
#include "platform/framework/View.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

namespace {
constexpr UINT kMenuId = 9;
constexpr UINT kHandled = 200;
constexpr UINT kUnhandled = 201;
constexpr UINT kChecked = 202;

class OwnerView : public CView {
public:
    OwnerView()
    {
        MapCommand(kHandled, [this] { ++handled; });
        MapCommand(kChecked, [this] { ++checkedRuns; });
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
        MenuItemResource separator;
        separator.separator = true;
        popup.items.push_back(separator);
        popup.items.push_back({QStringLiteral("&Checked"), kChecked});
        set.menus[kMenuId].popups.push_back(popup);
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
    EXPECT_EQ(popup->GetMenuItemID(2), 0u);
    EXPECT_EQ(popup->GetMenuState(2, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(popup->GetMenuString(kHandled, MF_BYCOMMAND), "&Handled");
}

TEST_F(MenuTest, TrackingUpdatesItemsAndPostsTheChosenCommandToTheOwner)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    CMenu* popup = menu.GetSubMenu(0);
    QPoint shownAt;
    bool handledEnabled = false, unhandledEnabled = true, checked = false;
    {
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
    QApplication::processEvents();
    EXPECT_EQ(m_owner.handled, 1);
}

TEST_F(MenuTest, ADisabledChoiceOrNoChoiceSendsNothing)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    for (UINT choice : {kUnhandled, 0u}) {
        popup_menu::ScopedChooser chooser(
            [choice](QMenu& shown, const QPoint&) { return popup_menu::FindCommand(shown, choice); });
        EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &m_owner), 0);
    }
    {
        popup_menu::ScopedChooser chooser(
            [](QMenu& shown, const QPoint&) { return popup_menu::FindCommand(shown, kChecked); });
        EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &m_owner), static_cast<BOOL>(kChecked));
    }
    QApplication::processEvents();
    EXPECT_EQ(m_owner.handled, 0);
    EXPECT_EQ(m_owner.checkedRuns, 0) << "TPM_RETURNCMD hands the command back instead of sending it";
}
} // namespace

// CMenu: a menu built from a menu resource, shown as a menu bar or as a pop-up.
#pragma once

#include "platform/base/ScopedOverride.h"
#include "platform/base/WinTypes.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QPoint;
class CCmdTarget;
class CWnd;

// Menu item states and lookups.
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // Builds the menu from menu resource nIDResource of the current language set: one popup
    // per top-level entry. FALSE when there is no such resource.
    BOOL LoadMenu(UINT nIDResource);
    BOOL DestroyMenu();

    // The popup at nPos (owned by this menu), or null.
    CMenu* GetSubMenu(int nPos) const;
    int GetMenuItemCount() const;
    // The command at nPos; 0 for a separator, (UINT)-1 for a popup.
    UINT GetMenuItemID(int nPos) const;
    QString GetMenuString(UINT nIDItem, UINT nFlags) const;
    // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP bits of the item, or (UINT)-1 when absent.
    UINT GetMenuState(UINT nIDItem, UINT nFlags) const;
    // The item of command nID anywhere in the menu and its popups, or null.
    QAction* FindAction(UINT nID) const;

    // Shows the popup at the screen point x, y, after running the update handlers of its
    // items through pWnd's command route. The chosen command is then sent to pWnd (after the
    // menu has closed, as a posted message); with TPM_RETURNCMD it is returned instead.
    // nFlags: TPM_LEFTALIGN, TPM_RIGHTBUTTON (the right button also chooses), TPM_RETURNCMD.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT* lpRect = nullptr);

    QMenu* GetSafeHmenu() const { return m_hMenu; }

private:
    void Wrap(QMenu* menu);

    QMenu* m_hMenu = nullptr;
    std::unique_ptr<QMenu> m_pOwned;
    std::vector<std::unique_ptr<CMenu>> m_subMenus;
};

namespace popup_menu {
// Decides which item of a tracked pop-up is chosen (null: none), given the menu with its
// items' states already updated and the screen point it would open at.
using Chooser = std::function<QAction*(QMenu& menu, const QPoint& at)>;

// Puts a value in the seam and returns the one it replaced.
Chooser SwapChooser(Chooser value);
// While the object lives, TrackPopupMenu asks chooser instead of showing the menu.
using ScopedChooser = ScopedOverride<Chooser, &SwapChooser>;

// The item of menu (or its popups) that carries command nID, or null.
QAction* FindCommand(QMenu& menu, UINT nID);
// The command an item carries (0 for none).
UINT CommandOf(const QAction* action);
// Runs the update handlers of the command action carries through target and shows their answer
// on it: enabled, checked, and the text when a handler set one. An item without a command stays.
void UpdateItem(QAction* action, CCmdTarget* target);
// Gives an item the text of a menu resource, "caption" or "caption\tshortcut": the item shows
// and announces the caption as its name and the shortcut as its key binding.
void SetItemText(QAction* action, const QString& text);
// The text an item was given, its shortcut included after a tab.
QString ItemText(const QAction* action);
} // namespace popup_menu

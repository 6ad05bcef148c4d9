// Menus over QMenu, built from menu resources; pop-up tracking with update handlers and a test seam.
#include "platform/framework/Menu.h"

#include "platform/framework/CmdUI.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/Resources.h"
#include "platform/framework/Wnd.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <utility>
#include <vector>

namespace {
constexpr const char* kCommandProperty = "vidmo.cmd";
constexpr const char* kGrayedProperty = "vidmo.grayed";
constexpr const char* kResourceTextProperty = "vidmo.text";

popup_menu::Chooser g_chooser;

void Build(QMenu* menu, const std::vector<MenuItemResource>& items)
{
    for (const MenuItemResource& item : items) {
        if (item.separator) {
            menu->addSeparator();
        } else if (item.popup) {
            QMenu* popup = menu->addMenu(item.text);
            Build(popup, item.items);
        } else {
            QAction* action = menu->addAction(QString());
            popup_menu::SetItemText(action, item.text);
            action->setProperty(kCommandProperty, item.nID);
            const QString prompt = Resources::Prompt(item.nID);
            if (!prompt.isEmpty())
                action->setStatusTip(prompt);
            if (item.grayed) {
                action->setProperty(kGrayedProperty, true);
                action->setEnabled(false);
            }
        }
    }
}

// Runs the update handlers of every command item of menu (and its popups) through target.
void UpdateItems(QMenu* menu, CCmdTarget* target)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* popup = action->menu()) {
            UpdateItems(popup, target);
            continue;
        }
        popup_menu::UpdateItem(action, target);
    }
}

// The check marks of menu's items (and of its popups' items) as they are now.
void RecordChecks(QMenu& menu, std::vector<std::pair<QPointer<QAction>, bool>>& checks)
{
    for (QAction* action : menu.actions()) {
        if (QMenu* popup = action->menu())
            RecordChecks(*popup, checks);
        else if (action->isCheckable())
            checks.emplace_back(action, action->isChecked());
    }
}

// The frame whose status bar shows the prompts of a pop-up owned by pWnd.
CFrameWnd* FrameOf(CWnd* pWnd)
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(pWnd))
        return frame;
    return pWnd->GetParentFrame();
}

// Shows menu at `at` until it closes and returns the item chosen, or null. An item counts as
// chosen however it was triggered: by the mouse, the keys, its mnemonic, or an assistive
// technology's press action (which triggers the item directly, without the menu's own
// activation, so the menu neither closes nor reports it by itself). Triggering a checkable
// item flips its check mark; the mark shown stays the update handler's. While the menu is
// open, frame's status bar shows the prompt of the highlighted item.
QAction* RunPopup(QMenu& menu, const QPoint& at, CFrameWnd* frame)
{
    std::vector<std::pair<QPointer<QAction>, bool>> checks;
    RecordChecks(menu, checks);
    QPointer<QAction> chosen;
    QPointer<QWidget> frameWidget(frame ? frame->GetSafeHwnd() : nullptr);
    const auto frameAlive = [frame, frameWidget] { return frameWidget && CWnd::FromHandle(frameWidget) == frame; };
    // The connections end with this object, when tracking ends.
    QObject tracking;
    QObject::connect(&menu, &QMenu::triggered, &tracking, [&](QAction* action) {
        if (!chosen)
            chosen = action;
        for (const auto& [item, checked] : checks) {
            if (item)
                item->setChecked(checked);
        }
        menu.hide();
    });
    QObject::connect(&menu, &QMenu::hovered, &tracking, [frame, frameAlive](QAction* action) {
        if (frameAlive())
            frame->ShowMenuPrompt(action);
    });
    QObject::connect(&menu, &QMenu::aboutToHide, &tracking, [frame, frameAlive] {
        if (frameAlive())
            frame->ShowMenuPrompt(nullptr);
    });
    QPointer<QMenu> guard(&menu);
    menu.exec(at);
    if (!guard)
        return nullptr;
    return chosen.data();
}
} // namespace

CMenu::CMenu() = default;
CMenu::~CMenu() { DestroyMenu(); }

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    const MenuResource* resource = Resources::FindMenu(nIDResource);
    if (!resource)
        return FALSE;
    DestroyMenu();
    m_pOwned = std::make_unique<QMenu>();
    Build(m_pOwned.get(), resource->popups);
    Wrap(m_pOwned.get());
    return TRUE;
}

void CMenu::Wrap(QMenu* menu)
{
    m_hMenu = menu;
    m_subMenus.clear();
    for (QAction* action : menu->actions()) {
        if (QMenu* popup = action->menu()) {
            auto sub = std::make_unique<CMenu>();
            sub->Wrap(popup);
            m_subMenus.push_back(std::move(sub));
        } else {
            m_subMenus.push_back(nullptr);
        }
    }
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    m_subMenus.clear();
    m_hMenu = nullptr;
    m_pOwned.reset();
    return TRUE;
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    if (nPos < 0 || nPos >= static_cast<int>(m_subMenus.size()))
        return nullptr;
    return m_subMenus[static_cast<std::size_t>(nPos)].get();
}

int CMenu::GetMenuItemCount() const { return m_hMenu ? static_cast<int>(m_hMenu->actions().size()) : -1; }

UINT CMenu::GetMenuItemID(int nPos) const
{
    if (!m_hMenu || nPos < 0 || nPos >= m_hMenu->actions().size())
        return 0;
    const QAction* action = m_hMenu->actions().at(nPos);
    if (action->menu())
        return static_cast<UINT>(-1);
    return popup_menu::CommandOf(action);
}

QAction* CMenu::FindAction(UINT nID) const { return m_hMenu ? popup_menu::FindCommand(*m_hMenu, nID) : nullptr; }

QString CMenu::GetMenuString(UINT nIDItem, UINT nFlags) const
{
    if (!m_hMenu)
        return {};
    if (nFlags & MF_BYPOSITION) {
        const auto actions = m_hMenu->actions();
        return nIDItem < static_cast<UINT>(actions.size()) ? popup_menu::ItemText(actions.at(static_cast<int>(nIDItem)))
                                                           : QString();
    }
    return popup_menu::ItemText(FindAction(nIDItem));
}

UINT CMenu::GetMenuState(UINT nIDItem, UINT nFlags) const
{
    if (!m_hMenu)
        return static_cast<UINT>(-1);
    const QAction* action = nullptr;
    if (nFlags & MF_BYPOSITION) {
        const auto actions = m_hMenu->actions();
        if (nIDItem < static_cast<UINT>(actions.size()))
            action = actions.at(static_cast<int>(nIDItem));
    } else {
        action = FindAction(nIDItem);
    }
    if (!action)
        return static_cast<UINT>(-1);
    UINT state = 0;
    if (action->isSeparator())
        state |= MF_SEPARATOR;
    if (action->menu())
        state |= MF_POPUP;
    if (!action->isEnabled())
        state |= MF_GRAYED;
    if (action->isCheckable() && action->isChecked())
        state |= MF_CHECKED;
    return state;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT*)
{
    if (!m_hMenu || !pWnd)
        return FALSE;
    UpdateItems(m_hMenu, pWnd);
    const QPoint at(x, y);
    QAction* chosen = nullptr;
    if (g_chooser) {
        chosen = g_chooser(*m_hMenu, at);
    } else {
        QPointer<QMenu> guard(m_hMenu);
        chosen = RunPopup(*m_hMenu, at, FrameOf(pWnd));
        if (!guard)
            return FALSE;
    }
    const UINT id = chosen && chosen->isEnabled() ? popup_menu::CommandOf(chosen) : 0;
    if (nFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(id);
    if (id == 0)
        return TRUE;
    // Sent after the menu has gone, as a posted command; dropped when the owner went first.
    QPointer<QWidget> owner(pWnd->GetSafeHwnd());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [owner, pWnd, id] {
            if (!owner || CWnd::FromHandle(owner.data()) != pWnd)
                return;
            CCmdUI state(id);
            state.DoUpdate(pWnd, TRUE);
            if (state.IsEnabled())
                pWnd->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        },
        Qt::QueuedConnection);
    return TRUE;
}

namespace popup_menu {
Chooser SwapChooser(Chooser value) { return std::exchange(g_chooser, std::move(value)); }

QAction* FindCommand(QMenu& menu, UINT nID)
{
    for (QAction* action : menu.actions()) {
        if (QMenu* popup = action->menu()) {
            if (QAction* found = FindCommand(*popup, nID))
                return found;
        } else if (nID != 0 && CommandOf(action) == nID) {
            return action;
        }
    }
    return nullptr;
}

UINT CommandOf(const QAction* action)
{
    if (!action)
        return 0;
    const QVariant id = action->property(kCommandProperty);
    return id.isValid() ? id.toUInt() : 0;
}

void UpdateItem(QAction* action, CCmdTarget* target)
{
    const UINT id = CommandOf(action);
    if (id == 0)
        return;
    CCmdUI state(id);
    state.DoUpdate(target, TRUE);
    action->setEnabled(state.IsEnabled());
    if (state.IsCheckChanged()) {
        action->setCheckable(true);
        action->setChecked(state.GetCheck() != 0);
    }
    if (state.IsTextChanged())
        SetItemText(action, state.GetText());
}

void SetItemText(QAction* action, const QString& text)
{
    action->setProperty(kResourceTextProperty, text);
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    action->setText(tab < 0 ? text : text.left(tab));
    // The shortcut is shown and announced from here; the window's accelerator table runs it,
    // so the item's own binding is kept to the widget context, where it never competes.
    action->setShortcut(tab < 0 ? QKeySequence() : QKeySequence(text.mid(tab + 1), QKeySequence::PortableText));
    action->setShortcutContext(Qt::WidgetShortcut);
}

QString ItemText(const QAction* action)
{
    if (!action)
        return {};
    const QVariant text = action->property(kResourceTextProperty);
    return text.isValid() ? text.toString() : action->text();
}
} // namespace popup_menu

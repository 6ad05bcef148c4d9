// Toolbars over QToolBar: buttons from a toolbar resource, tips and prompts, routed commands.
#include "platform/framework/ToolBar.h"

#include "platform/framework/CmdUI.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/ResourceIds.h"
#include "platform/framework/Resources.h"

#include <QAction>
#include <QPixmap>
#include <QToolBar>

// Fills a QToolBar from a toolbar resource and keeps two parallel vectors, m_buttons with the
// command numbers (0 for a gap) and m_actions with the matching QActions. CreateEx has to run
// before LoadToolBar, which fills both; updates, lookups and tips then go by the shared index. A
// click goes through a queued connection to the parent frame's ExecuteCommand.
CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

// The cast is unchecked and relies on CreateEx having attached a QToolBar; before that the result
// is null, which LoadToolBar tests.
QToolBar* CToolBar::ToolBarWidget() const { return static_cast<QToolBar*>(GetSafeHwnd()); }

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID)
{
    if (GetSafeHwnd())
        return FALSE;
    auto* bar = new QToolBar(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setAccessibleName(Resources::LoadStringOr(IDS_NAME_TOOLBAR, QStringLiteral("Toolbar")));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (!(dwCtrlStyle & TBSTYLE_TRANSPARENT))
        bar->setAutoFillBackground(true);
    return AttachToFrame(pParentWnd, bar, dwStyle, nID);
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    QToolBar* bar = ToolBarWidget();
    const ToolBarResource* resource = Resources::FindToolBar(nIDResource);
    // Tested before anything is cleared, so an unknown resource leaves the present buttons as they
    // are.
    if (!bar || !resource)
        return FALSE;
    bar->clear();
    m_buttons.clear();
    m_actions.clear();
    bar->setIconSize(resource->buttonSize);
    // Counts real buttons only, since gaps have no picture: for buttons 10, 0, 11 the last one
    // takes pictures[1], not pictures[2].
    std::size_t picture = 0;
    for (UINT id : resource->buttons) {
        m_buttons.push_back(id);
        if (id == 0) {
            m_actions.push_back(bar->addSeparator());
            continue;
        }
        QAction* action = bar->addAction(QString());
        if (picture < resource->pictures.size())
            action->setIcon(QIcon(QPixmap::fromImage(resource->pictures[picture])));
        ++picture;
        action->setProperty("vidmo.cmd", id);
        // The tool tip doubles as the button's text, which is what assistive tools read.
        const QString tip = Resources::ToolTip(id);
        action->setText(tip.isEmpty() ? Resources::Prompt(id) : tip);
        // Queued: a button pressed by an assistive tool answers the tool before the command
        // runs, which may open a dialog.
        QObject::connect(
            action, &QAction::triggered, bar,
            [this, id] {
                // The frame is looked up when the queued call runs; without one the click does
                // nothing.
                if (CFrameWnd* frame = GetParentFrame())
                    frame->ExecuteCommand(id);
            },
            Qt::QueuedConnection);
        m_actions.push_back(action);
    }
    ApplyTips();
    return TRUE;
}

int CToolBar::GetCount() const { return static_cast<int>(m_buttons.size()); }

UINT CToolBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<std::size_t>(nIndex)] : 0;
}

QAction* CToolBar::GetButton(UINT nID) const
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        // A gap is stored as 0, so asking for command 0 gives null instead of a separator.
        if (m_buttons[i] == nID && nID != 0)
            return m_actions[i];
    }
    return nullptr;
}

void CToolBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i] == 0)
            continue;
        CCmdUI state(m_buttons[i]);
        state.DoUpdate(pTarget, bDisableIfNoHndler);
        QAction* action = m_actions[i];
        if (state.IsEnableChanged() && action->isEnabled() != state.IsEnabled())
            action->setEnabled(state.IsEnabled());
        // Checkable comes first because an action shows a check only then. Setting it from code
        // does not emit triggered, so no command runs.
        if (state.IsCheckChanged()) {
            action->setCheckable(true);
            action->setChecked(state.GetCheck() != 0);
        }
    }
}

void CToolBar::OnBarStyleChange(DWORD, DWORD) { ApplyTips(); }

// Writes both texts each time, empty ones included, so dropping CBRS_FLYBY also removes a prompt
// set earlier.
void CToolBar::ApplyTips()
{
    const DWORD style = GetBarStyle();
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i] == 0)
            continue;
        m_actions[i]->setToolTip((style & CBRS_TOOLTIPS) ? Resources::ToolTip(m_buttons[i]) : QString());
        m_actions[i]->setStatusTip((style & CBRS_FLYBY) ? Resources::Prompt(m_buttons[i]) : QString());
    }
}

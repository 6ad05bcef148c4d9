// Status bars over QStatusBar: the message pane, and indicator panes that follow the lock keys.
#include "platform/framework/StatusBar.h"

#include "platform/framework/KeyLockState.h"
#include "platform/framework/ResourceIds.h"
#include "platform/framework/Resources.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>

// Shows a message pane and a set of indicator panes as labels in a QStatusBar. Create makes the
// bar, SetIndicators replaces all panes from an array of ids, and OnUpdateCmdUI then keeps the
// lock-key panes in step with the keyboard. The pane list holds each id with its label, and
// callers address panes by their index in that array.
CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (GetSafeHwnd())
        return FALSE;
    auto* bar = new QStatusBar(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
    bar->setObjectName(QStringLiteral("statusbar"));
    bar->setAccessibleName(Resources::LoadStringOr(IDS_NAME_STATUS_BAR, QStringLiteral("Status Bar")));
    bar->setSizeGripEnabled(true);
    return AttachToFrame(pParentWnd, bar, dwStyle, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    auto* bar = static_cast<QStatusBar*>(GetSafeHwnd());
    if (!bar || !lpIDArray || nIDCount <= 0)
        return FALSE;
    for (const Pane& pane : m_panes) {
        // removeWidget only takes the label out of the bar and leaves it alive, hence the delete
        // after it.
        bar->removeWidget(pane.label);
        delete pane.label;
    }
    m_panes.clear();
    for (int i = 0; i < nIDCount; ++i) {
        const UINT id = lpIDArray[i];
        auto* label = new QLabel(bar);
        // Message panes go on the left and stretch, while the others are permanent widgets on the
        // right. A separator placed last in the array therefore still shows left of the
        // indicators, though its index stays last.
        if (id == ID_SEPARATOR) {
            label->setText(Resources::LoadString(AFX_IDS_IDLEMESSAGE));
            label->setAccessibleName(Resources::LoadStringOr(IDS_NAME_MESSAGE, QStringLiteral("Message")));
            label->setAccessibleDescription(label->text());
            bar->addWidget(label, 1);
        } else {
            // No name of its own: an indicator is announced by what it shows, blank when off.
            const QString text = Resources::LoadString(id);
            label->setAlignment(Qt::AlignCenter);
            label->setFrameShape(QFrame::StyledPanel);
            label->setFrameShadow(QFrame::Sunken);
            // Measured from the full text, so the pane keeps its width while the indicator is
            // blank.
            label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(text) + 12);
            bar->addPermanentWidget(label);
        }
        m_panes.push_back({id, label});
    }
    // Gives the lock-key labels their first text, as they were created empty.
    OnUpdateCmdUI(nullptr, FALSE);
    return TRUE;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].id : 0;
}

QString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].label->text() : QString();
}

BOOL CStatusBar::SetPaneText(int nIndex, const QString& text)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    QLabel* label = m_panes[static_cast<std::size_t>(nIndex)].label;
    // On a caps, num or scroll pane this text lasts only until the next OnUpdateCmdUI, which puts
    // the key's state back.
    label->setText(text);
    // The pane's accessible name says which pane it is; a screen reader reads the text here.
    label->setAccessibleDescription(text);
    return TRUE;
}

void CStatusBar::OnUpdateCmdUI(CCmdTarget*, BOOL)
{
    const key_locks::State locks = key_locks::Query();
    // Panes with other ids are passed over, so the message and any text set on them survive the
    // update.
    for (const Pane& pane : m_panes) {
        bool on = false;
        if (pane.id == ID_INDICATOR_CAPS)
            on = locks.caps;
        else if (pane.id == ID_INDICATOR_NUM)
            on = locks.num;
        else if (pane.id == ID_INDICATOR_SCRL)
            on = locks.scroll;
        else
            continue;
        // A state that could not be read shows blank, the same as a key that is off.
        const QString text = locks.known && on ? Resources::LoadString(pane.id) : QString();
        if (pane.label->text() != text)
            pane.label->setText(text);
    }
}

// Command state objects: what update handlers set, and the routing of the state query.
#include "platform/framework/CmdUI.h"

#include "platform/framework/CmdTarget.h"

// Each setter stores a value and raises its flag, so that after DoUpdate a caller can tell what
// this pass set from what an earlier one left.
void CCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn != FALSE;
    m_bEnableChanged = true;
}

void CCmdUI::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
    m_bCheckChanged = true;
}

void CCmdUI::SetText(const QString& text)
{
    m_strText = text;
    m_bTextChanged = true;
}

void CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    m_bEnableChanged = false;
    m_bCheckChanged = false;
    m_bTextChanged = false;
    if (!pTarget)
        return;
    pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler that sets just the check or the text leaves this flag down, so the command lookup
    // still decides the enabled state.
    if (!m_bEnableChanged && bDisableIfNoHandler) {
        AFX_CMDHANDLERINFO info;
        const bool handled = pTarget->OnCmdMsg(m_nID, CN_COMMAND, nullptr, &info) != FALSE;
        m_bEnabled = handled;
        m_bEnableChanged = true;
    }
}

// CToolBar: a row of command buttons with pictures, tool tips and status-bar prompts.
#pragma once

#include "platform/framework/ControlBar.h"

#include <vector>

class QAction;
class QToolBar;

class CToolBar : public CControlBar {
public:
    CToolBar();
    ~CToolBar() override;

    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);
    // Loads the buttons (command numbers, gaps) and their pictures from toolbar resource nIDResource.
    BOOL LoadToolBar(UINT nIDResource);

    int GetCount() const;
    // The command of button nIndex (0 for a gap).
    UINT GetItemID(int nIndex) const;
    // The button of command nID, or null.
    QAction* GetButton(UINT nID) const;

    void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;

private:
    QToolBar* ToolBarWidget() const;
    void ApplyTips();

    std::vector<UINT> m_buttons;
    std::vector<QAction*> m_actions;
};

// CControlBar: a bar docked in a frame (toolbar, dialog bar, rebar, status bar).
#pragma once

#include "platform/framework/Wnd.h"

class CControlBar : public CWnd {
public:
    CControlBar();
    ~CControlBar() override;

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle);
    // Refreshes the bar's items from their update handlers, routed through pTarget.
    virtual void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

protected:
    // Places the bar's widget in pParentWnd's frame by its alignment, and registers it there.
    BOOL AttachToFrame(CWnd* pParentWnd, QWidget* widget, DWORD dwStyle, UINT nID);
    virtual void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle);

private:
    DWORD m_dwStyle = 0;
};

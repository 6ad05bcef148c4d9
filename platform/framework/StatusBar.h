// CStatusBar: the message pane and the key-lock indicator panes at the bottom of a frame.
#pragma once

#include "platform/framework/ControlBar.h"

#include <QString>
#include <vector>

class QLabel;

// The separator entry of an indicator list: the message pane.
inline constexpr UINT ID_SEPARATOR = 0;

class CStatusBar : public CControlBar {
public:
    CStatusBar();
    ~CStatusBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per entry: ID_SEPARATOR is the message pane, any other a string number whose
    // text the pane shows while its key lock (Caps, Num, Scroll) is on.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    int GetCount() const { return static_cast<int>(m_panes.size()); }
    UINT GetItemID(int nIndex) const;
    // The text the pane shows now.
    QString GetPaneText(int nIndex) const;
    BOOL SetPaneText(int nIndex, const QString& text);

    // Refreshes the indicators from the keyboard's lock state.
    void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;

private:
    struct Pane {
        UINT id;
        QLabel* label;
    };
    std::vector<Pane> m_panes;
};

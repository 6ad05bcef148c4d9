// CMainFrame: the main window: rebar with toolbar and message band, status bar, and the split client.
#pragma once

#include "platform/framework/DialogBar.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/ReBar.h"
#include "platform/framework/SplitterWnd.h"
#include "platform/framework/StatusBar.h"
#include "platform/framework/ToolBar.h"

class CMainFrame : public CFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // One row, two columns: the camera tree (200 pixels wide), then the camera view.
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

    CSplitterWnd& GetSplitterWnd() { return m_wndSplitter; }
    CStatusBar& GetStatusBar() { return m_wndStatusBar; }
    CToolBar& GetToolBar() { return m_wndToolBar; }
    CReBar& GetReBar() { return m_wndReBar; }
    CDialogBar& GetDialogBar() { return m_wndDlgBar; }

private:
    CSplitterWnd m_wndSplitter;
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CReBar m_wndReBar;
    CDialogBar m_wndDlgBar;
};

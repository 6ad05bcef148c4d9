// CFrameWnd: the main window: menu bar, accelerators, bars, client area and command routing.
#pragma once

#include "platform/framework/Menu.h"
#include "platform/framework/Wnd.h"

#include <QString>
#include <memory>
#include <vector>

class QAction;
class QBoxLayout;
class QTimer;
class CControlBar;
class CDocument;
class CView;
struct CCreateContext;

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Makes the window with menu, accelerators and icon of resource nIDResource, then runs
    // OnCreate and OnCreateClient. FALSE (and no window) when either fails.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // The default makes one view of the context's view class as the whole client area.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);

    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    CDocument* GetActiveDocument() const;
    // Activates the first view, runs every view's OnInitialUpdate, sets the caption, and shows
    // the window when bMakeVisible.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // Caption: "<document title> - <window title>" with FWS_ADDTOTITLE, else the window title.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title) { m_strTitle = title; }

    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    CControlBar* GetControlBar(UINT nID) const;
    // The text of the status bar's message pane (a string number shows its prompt part).
    void SetMessageText(const QString& text);
    void SetMessageText(UINT nID);
    // The status-bar prompt of a highlighted menu item; the idle text for an item without one
    // (or for none).
    void ShowMenuPrompt(const QAction* action);
    // Runs the update handlers of every bar's items now (also done on an idle timer).
    void OnIdleUpdateCmdUI();
    // Carries out command nID as if chosen from a menu: only while its update handlers leave
    // it enabled, and while a modal run is in progress only Exit. Returns TRUE when it ran.
    BOOL ExecuteCommand(UINT nID);
    // The menu bar's menu.
    CMenu* GetMenu() { return &m_menuDefault; }

    // The active view, then the frame itself, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, AFX_CMDHANDLERINFO* pHandlerInfo = nullptr) override;
    void OnDropFiles(const QStringList& files) override;
    // The user closes the window: the application ends.
    virtual void OnClose();

    // Where bars and the client area go (for the bars and the splitter).
    void AddBarWidget(QWidget* widget, DWORD dwAlign);
    void SetClientWidget(QWidget* widget);
    void RegisterControlBar(CControlBar* pBar);
    void UnregisterControlBar(CControlBar* pBar);

    BOOL DestroyWindow() override;

private:
    friend class FrameWidget;
    void BuildMenuBar();
    void BuildAccelerators(UINT nIDResource);
    void UpdateMenu(QMenu* popup);
    // Runs the update handlers of every menu of the menu bar.
    void UpdateMenuBar();
    void UpdateRecentFiles(QMenu* popup);
    void OnBarCheck(UINT nID);
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    void OnNextPane(UINT nID);

    QString m_strTitle;
    DWORD m_dwStyle = 0;
    CView* m_pActiveView = nullptr;
    // The document the frame shows, for the caption while no view is active.
    CDocument* m_pDocument = nullptr;
    CMenu m_menuDefault;
    std::vector<CControlBar*> m_controlBars;
    QBoxLayout* m_pTopArea = nullptr;
    QBoxLayout* m_pBottomArea = nullptr;
    QBoxLayout* m_pClientArea = nullptr;
    std::unique_ptr<QTimer> m_pIdleTimer;
    // The view the default client area made, if any.
    std::unique_ptr<CView> m_pClientView;
};

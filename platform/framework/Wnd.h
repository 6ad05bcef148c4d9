// CWnd: a window of the framework over a QWidget, with its message handlers.
#pragma once

#include "platform/framework/CmdTarget.h"
#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"
#include "platform/framework/WindowStyles.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class QObject;
class QEvent;
class QResizeEvent;
class QMouseEvent;
class QContextMenuEvent;
class QKeyEvent;
class QDropEvent;
class CFrameWnd;

// Creation parameters handed to PreCreateWindow and OnCreate.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    QWidget* hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    DWORD style = 0;
    QString lpszName;
    DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // The widget behind this window, or null before creation and after destruction.
    QWidget* GetSafeHwnd() const { return m_hWnd.data(); }
    // The framework window bound to widget or to its nearest ancestor that has one.
    static CWnd* FromHandle(QWidget* widget);

    // Runs OnDestroy, then deletes the widget and its children. Safe to call twice.
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);

    void GetClientRect(RECT* lpRect) const;
    void ClientToScreen(POINT* lpPoint) const;
    void ClientToScreen(RECT* lpRect) const;
    void ScreenToClient(POINT* lpPoint) const;
    void ScreenToClient(RECT* lpRect) const;
    // Schedules a repaint of lpRect (the whole client area when null).
    void InvalidateRect(const RECT* lpRect, BOOL bErase = TRUE);
    void Invalidate(BOOL bErase = TRUE);
    void UpdateWindow();
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    void SetFocus();
    void SetWindowText(const QString& text);
    QString GetWindowText() const;
    // WS_CHILD while the window sits inside another one, WS_VISIBLE while shown.
    DWORD GetStyle() const;
    UINT GetDlgCtrlID() const { return m_nID; }
    // The nearest ancestor that is a framework window, or null.
    CWnd* GetParent() const;
    // The nearest ancestor that is not a child window (this window when it is none).
    CWnd* GetTopLevelParent() const;
    // The frame window this window sits in, or null.
    CFrameWnd* GetParentFrame() const;
    // Lets files dragged from the desktop be dropped on the window (OnDropFiles).
    void DragAcceptFiles(BOOL bAccept = TRUE);

    // Message handlers. A handler that calls the base lets the widget's own handling of the
    // message run after it; one that does not, replaces that handling.
    virtual void OnSize(UINT nType, int cx, int cy);
    // A mouse button (any one) went down in the window, before its button handler runs.
    virtual void OnMouseActivate();
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    // pos is in screen coordinates; (-1, -1) when the menu was asked for from the keyboard.
    virtual void OnContextMenu(CWnd* pWnd, CPoint pos);
    virtual void OnSetFocus(CWnd* pOldWnd);
    virtual void OnDropFiles(const QStringList& files);
    virtual void OnDestroy();

    // Binds an existing widget to this window (this window then owns and deletes it) and
    // routes its events to the handlers above.
    void SubclassWidget(QWidget* widget, UINT nID = 0);

protected:
    // The widget whose coordinates are this window's client coordinates (a scroll area's
    // viewport, for instance).
    virtual QWidget* GetClientWidget() const;
    // Lets the widget's own handling of the message being handled run.
    void Default();

    QPointer<QWidget> m_hWnd;

private:
    friend class WndEventRouter;
    // Hands a widget event to its handler; true when the handler consumed it.
    bool RouteEvent(QObject* watched, QEvent* event);
    void RouteResize(const QResizeEvent* resize);
    bool RouteMouseButtonPress(const QMouseEvent* mouse);
    bool RouteContextMenu(const QObject* watched, QContextMenuEvent* menu);
    bool RouteKeyPress(const QKeyEvent* key);
    // Drags and drops count only on the window's own widget, once it accepts files.
    bool AcceptsFilesOn(const QObject* watched) const;
    static bool RouteDragOver(QDropEvent* drag);
    bool RouteDrop(QDropEvent* drop);

    UINT m_nID = 0;
    bool m_bDefault = false;
    std::unique_ptr<QObject> m_pRouter;
};

// CView: a window that shows its document, one pane of a frame.
#pragma once

#include "platform/framework/Wnd.h"

class QPainter;
class CDocument;
struct CCreateContext;

// The drawing context a view draws into.
using CDC = QPainter;

class CView : public CWnd {
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // Makes the view's widget inside pParent and adds the view to the context's document.
    virtual BOOL Create(CWnd* pParentWnd, UINT nID, CCreateContext* pContext);

    virtual void OnDraw(CDC* pDC) = 0;
    // Called once, after the frame made all its views and the document has its content.
    virtual void OnInitialUpdate();
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    // Own handlers first, then the document's.
    BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, AFX_CMDHANDLERINFO* pHandlerInfo = nullptr) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    // A press of any mouse button makes the view the active one (and gives it the keyboard),
    // so that its commands are the ones a pop-up menu opened by that press shows.
    void OnMouseActivate() override;
    BOOL DestroyWindow() override;

protected:
    // Makes the widget of this kind of view; the default paints through OnDraw.
    virtual QWidget* CreateViewWidget(QWidget* pParent);

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};

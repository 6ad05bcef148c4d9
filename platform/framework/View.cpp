// Views: the pane widget that draws through OnDraw, document membership and activation.
#include "platform/framework/View.h"

#include "platform/framework/CreateContext.h"
#include "platform/framework/Document.h"
#include "platform/framework/FrameWnd.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace {
// The plain view window: painting goes to the view's OnDraw.
class ViewWidget : public QWidget {
public:
    ViewWidget(CView* view, QWidget* parent) : QWidget(parent), m_pView(view) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // CDC is an alias of QPainter, so the painter goes to OnDraw as it is. It lives only for
        // this event, and a view must not keep the pointer.
        QPainter painter(this);
        m_pView->OnDraw(&painter);
    }

private:
    CView* m_pView;
};
} // namespace

CView::CView() = default;

CView::~CView()
{
    // Returns at once if a derived destructor has already destroyed the window.
    CView::DestroyWindow();
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::Create(CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // Without a parent window the widget becomes a top-level one.
    QWidget* parent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    QWidget* widget = CreateViewWidget(parent);
    if (!widget)
        return FALSE;
    // Lets the view take the focus by click and by Tab; gaining it is one of the ways a view
    // becomes the active one.
    widget->setFocusPolicy(Qt::StrongFocus);
    // Binding comes before AddView, so the document receives a view that already has its window.
    SubclassWidget(widget, nID);
    if (pContext && pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(this);
    return TRUE;
}

// Create calls this virtually, so a derived view can supply another widget and keep the rest of
// the set-up.
QWidget* CView::CreateViewWidget(QWidget* pParent) { return new ViewWidget(this, pParent); }

void CView::OnInitialUpdate() {}

void CView::OnActivateView(BOOL, CView*, CView*) {}

BOOL CView::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pCmdUI, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pCmdUI, pHandlerInfo);
}

void CView::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetActiveView(this);
}

void CView::OnMouseActivate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetActiveView(this);
    // The toolkit moves the focus on a click only while its window is the active one.
    if (QWidget* widget = GetSafeHwnd(); widget && !widget->hasFocus())
        widget->setFocus(Qt::MouseFocusReason);
}

BOOL CView::DestroyWindow()
{
    if (!GetSafeHwnd())
        return FALSE;
    // Has to come before the widget goes: GetParentFrame climbs the widget's parents, and
    // afterwards the frame would still hold this view as its active one.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    return CWnd::DestroyWindow();
}

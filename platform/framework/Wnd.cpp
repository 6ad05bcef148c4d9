// Framework windows over widgets: binding, geometry, and the routing of widget events to handlers.
#include "platform/framework/Wnd.h"

#include "platform/framework/FrameWnd.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QUrl>
#include <QVariant>
#include <vector>

namespace {
// Holds the CWnd pointer of a bound widget. SubclassWidget sets it and DestroyWindow clears it, so
// a widget without it is a plain toolkit widget.
constexpr const char* kWndProperty = "vidmo.cwnd";
// Set by DragAcceptFiles; RouteEvent leaves drags and drops alone unless it is true.
constexpr const char* kAcceptFilesProperty = "vidmo.acceptFiles";

CWnd* BoundWnd(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    const QVariant bound = widget->property(kWndProperty);
    // The pointer is stored as void*, so the cast must name the same type that SubclassWidget
    // stored.
    return bound.isValid() ? static_cast<CWnd*>(bound.value<void*>()) : nullptr;
}

UINT MouseFlags(const QMouseEvent* event)
{
    // buttons() already includes the button whose press is being reported: a left press with Shift
    // held gives 0x0001 | 0x0004 = 0x0005.
    UINT flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (event->buttons() & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// rect with both corners moved by the point form of a mapping (ClientToScreen, ScreenToClient).
template <class MapPoint>
void MapCorners(RECT* rect, MapPoint mapPoint)
{
    if (!rect)
        return;
    // With the client origin at (100, 50) on the screen, ClientToScreen turns {0, 0, 20, 10} into
    // {100, 50, 120, 60}.
    POINT topLeft{rect->left, rect->top};
    POINT bottomRight{rect->right, rect->bottom};
    mapPoint(&topLeft);
    mapPoint(&bottomRight);
    *rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}
} // namespace

// Forwards the events of a window's widget (and of its client widget) to the window.
class WndEventRouter : public QObject {
public:
    explicit WndEventRouter(CWnd* wnd) : m_pWnd(wnd) {}

protected:
    // A true result stops the event before the watched widget sees it; false lets the widget
    // handle it as usual.
    bool eventFilter(QObject* watched, QEvent* event) override { return m_pWnd->RouteEvent(watched, event); }

private:
    CWnd* m_pWnd;
};

CWnd::CWnd() = default;

// Virtual calls no longer reach derived classes here. A class whose OnDestroy must run has to
// destroy the window in its own destructor, as CTreeView does.
CWnd::~CWnd() { CWnd::DestroyWindow(); }

CWnd* CWnd::FromHandle(QWidget* widget)
{
    // Starts at the widget itself and climbs, so an unbound inner widget, such as a tree's
    // viewport, resolves to the window around it.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (CWnd* wnd = BoundWnd(w))
            return wnd;
    }
    return nullptr;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Runs first, while the widget and all child windows still exist for the handler to use.
    OnDestroy();
    // Child windows go next, each while its object is still whole, so that their own
    // destruction steps run.
    std::vector<QPointer<QWidget>> children;
    // The search covers all descendants, but only those whose nearest bound ancestor is this
    // window are taken; deeper windows are destroyed by their own parents. A view inside a plain
    // splitter still counts, as the climb skips the splitter.
    for (QWidget* w : m_hWnd->findChildren<QWidget*>()) {
        if (BoundWnd(w) && FromHandle(w->parentWidget()) == this)
            children.emplace_back(w);
    }
    // Destroying one child may delete another's widget; its guarded pointer is then null and
    // BoundWnd returns null for it.
    for (const QPointer<QWidget>& child : children) {
        if (CWnd* wnd = BoundWnd(child.data()))
            wnd->DestroyWindow();
    }
    // Tested again because the handlers run above may have got rid of the widget.
    if (m_hWnd) {
        QWidget* widget = m_hWnd.data();
        // Filters come off and the binding is cleared before the delete, so events sent while the
        // widget is being destroyed no longer reach this window.
        widget->removeEventFilter(m_pRouter.get());
        if (QWidget* client = GetClientWidget(); client && client != widget)
            client->removeEventFilter(m_pRouter.get());
        widget->setProperty(kWndProperty, QVariant());
        m_hWnd.clear();
        delete widget;
    }
    m_pRouter.reset();
    return TRUE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

void CWnd::SubclassWidget(QWidget* widget, UINT nID)
{
    // Set before GetClientWidget is called below, as the default version returns this very widget.
    m_hWnd = widget;
    m_nID = nID;
    widget->setProperty(kWndProperty, QVariant::fromValue<void*>(this));
    m_pRouter = std::make_unique<WndEventRouter>(this);
    widget->installEventFilter(m_pRouter.get());
    // A scrolling widget gets its mouse events on its viewport, so the client widget needs the
    // filter too when it is a separate one.
    if (QWidget* client = GetClientWidget(); client && client != widget)
        client->installEventFilter(m_pRouter.get());
}

QWidget* CWnd::GetClientWidget() const { return m_hWnd.data(); }

// A handler calls this to decline an event. RouteEvent clears the flag before the call and reads
// it after, so an override that never calls it consumes the event.
void CWnd::Default() { m_bDefault = true; }

bool CWnd::RouteEvent(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == m_hWnd.data())
            RouteResize(static_cast<QResizeEvent*>(event));
        return false;
    case QEvent::MouseButtonPress:
        return watched == GetClientWidget() && RouteMouseButtonPress(static_cast<QMouseEvent*>(event));
    case QEvent::ContextMenu:
        return RouteContextMenu(watched, static_cast<QContextMenuEvent*>(event));
    case QEvent::KeyPress:
        return watched == m_hWnd.data() && RouteKeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
        OnSetFocus(nullptr);
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return AcceptsFilesOn(watched) && RouteDragOver(static_cast<QDropEvent*>(event));
    case QEvent::Drop:
        return AcceptsFilesOn(watched) && RouteDrop(static_cast<QDropEvent*>(event));
    default:
        return false;
    }
}

void CWnd::RouteResize(const QResizeEvent* resize)
{
    const QSize size = resize->size();
    OnSize(SIZE_RESTORED, size.width(), size.height());
}

bool CWnd::RouteMouseButtonPress(const QMouseEvent* mouse)
{
    const QPoint at = mouse->position().toPoint();
    OnMouseActivate();
    m_bDefault = false;
    if (mouse->button() == Qt::LeftButton)
        OnLButtonDown(MouseFlags(mouse), CPoint(at.x(), at.y()));
    else if (mouse->button() == Qt::RightButton)
        OnRButtonDown(MouseFlags(mouse), CPoint(at.x(), at.y()));
    else
        return false;
    return !m_bDefault;
}

bool CWnd::RouteContextMenu(const QObject* watched, QContextMenuEvent* menu)
{
    // A mouse request reaches the client widget first; its copy propagated to the frame
    // widget has been handled already.
    if (watched != GetClientWidget() && menu->reason() == QContextMenuEvent::Mouse)
        return false;
    const CPoint pos = menu->reason() == QContextMenuEvent::Keyboard
                           ? CPoint(-1, -1)
                           : CPoint(menu->globalPos().x(), menu->globalPos().y());
    m_bDefault = false;
    OnContextMenu(this, pos);
    if (m_bDefault) {
        menu->ignore();
        return false;
    }
    menu->accept();
    return true;
}

bool CWnd::RouteKeyPress(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool menuKey = key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier;
    const bool shiftF10 = key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
    if (!menuKey && !shiftF10)
        return false;
    // The toolkit makes no context-menu request of these keys here: the window asks for one
    // itself, as a request from the keyboard.
    QWidget* widget = m_hWnd.data();
    const QPoint centre(widget->width() / 2, widget->height() / 2);
    QContextMenuEvent request(QContextMenuEvent::Keyboard, centre, widget->mapToGlobal(centre), key->modifiers());
    request.ignore();
    QApplication::sendEvent(widget, &request);
    return request.isAccepted();
}

bool CWnd::AcceptsFilesOn(const QObject* watched) const
{
    return watched == m_hWnd.data() && m_hWnd->property(kAcceptFilesProperty).toBool();
}

bool CWnd::RouteDragOver(QDropEvent* drag)
{
    if (!drag->mimeData() || !drag->mimeData()->hasUrls())
        return false;
    drag->acceptProposedAction();
    return true;
}

bool CWnd::RouteDrop(QDropEvent* drop)
{
    QStringList files;
    if (drop->mimeData()) {
        for (const QUrl& url : drop->mimeData()->urls()) {
            if (url.isLocalFile())
                files << url.toLocalFile();
        }
    }
    if (files.isEmpty())
        return false;
    drop->acceptProposedAction();
    OnDropFiles(files);
    return true;
}

void CWnd::GetClientRect(RECT* lpRect) const
{
    if (!lpRect)
        return;
    const QWidget* client = GetClientWidget();
    *lpRect = client ? RECT{0, 0, client->width(), client->height()} : RECT{};
}

void CWnd::ClientToScreen(POINT* lpPoint) const
{
    const QWidget* client = GetClientWidget();
    // With no widget the point keeps its old value, so callers cannot tell from it that nothing
    // was converted.
    if (!lpPoint || !client)
        return;
    const QPoint global = client->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = POINT{global.x(), global.y()};
}

void CWnd::ClientToScreen(RECT* lpRect) const
{
    // The lambda's POINT* parameter selects the point overload; it does not call this one again.
    MapCorners(lpRect, [this](POINT* corner) { ClientToScreen(corner); });
}

void CWnd::ScreenToClient(POINT* lpPoint) const
{
    const QWidget* client = GetClientWidget();
    if (!lpPoint || !client)
        return;
    const QPoint local = client->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = POINT{local.x(), local.y()};
}

void CWnd::ScreenToClient(RECT* lpRect) const
{
    MapCorners(lpRect, [this](POINT* corner) { ScreenToClient(corner); });
}

void CWnd::InvalidateRect(const RECT* lpRect, BOOL)
{
    QWidget* client = GetClientWidget();
    if (!client)
        return;
    // A QRect made from two points includes both, while RECT excludes right and bottom, hence the
    // minus one: {0, 0, 10, 10} becomes (0, 0) to (9, 9), still 10 by 10.
    if (lpRect)
        client->update(QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1)));
    else
        client->update();
}

void CWnd::Invalidate(BOOL bErase) { InvalidateRect(nullptr, bErase); }

void CWnd::UpdateWindow()
{
    // Paints at once, whereas InvalidateRect only schedules a paint for the event loop.
    if (QWidget* client = GetClientWidget())
        client->repaint();
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!m_hWnd)
        return FALSE;
    // The result is the earlier visibility, not success; it is also FALSE when the widget was
    // hidden through its parent.
    const BOOL wasVisible = m_hWnd->isVisible();
    m_hWnd->setVisible(nCmdShow != SW_HIDE);
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const { return m_hWnd && m_hWnd->isVisible(); }

void CWnd::SetFocus()
{
    if (QWidget* widget = m_hWnd.data())
        widget->setFocus(Qt::OtherFocusReason);
}

void CWnd::SetWindowText(const QString& text)
{
    if (m_hWnd)
        m_hWnd->setWindowTitle(text);
}

QString CWnd::GetWindowText() const { return m_hWnd ? m_hWnd->windowTitle() : QString(); }

DWORD CWnd::GetStyle() const
{
    DWORD style = 0;
    if (!m_hWnd)
        return style;
    // The style is worked out from the widget's present state; only these two bits are ever
    // reported, whatever style was asked for at creation.
    if (!m_hWnd->isWindow())
        style |= WS_CHILD;
    if (m_hWnd->isVisible())
        style |= WS_VISIBLE;
    return style;
}

CWnd* CWnd::GetParent() const { return m_hWnd ? FromHandle(m_hWnd->parentWidget()) : nullptr; }

CWnd* CWnd::GetTopLevelParent() const
{
    const CWnd* wnd = this;
    // Ends at the first window that is not a child, which may be this one. The result is null if a
    // child has no bound window above it.
    while (wnd && (wnd->GetStyle() & WS_CHILD))
        wnd = wnd->GetParent();
    return const_cast<CWnd*>(wnd);
}

CFrameWnd* CWnd::GetParentFrame() const
{
    // Begins at the parent, so a frame is never returned as its own parent frame.
    for (CWnd* wnd = GetParent(); wnd; wnd = wnd->GetParent()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(wnd))
            return frame;
    }
    return nullptr;
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    if (!m_hWnd)
        return;
    // Both settings are needed: the toolkit sends drag events only to widgets that accept drops,
    // and RouteEvent acts on them only if the property is set.
    m_hWnd->setAcceptDrops(bAccept != FALSE);
    m_hWnd->setProperty(kAcceptFilesProperty, bAccept != FALSE);
}

void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnMouseActivate() {}
// An override that wants the widget's own reaction to the press as well, such as selecting an
// item, must call this or Default().
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnSetFocus(CWnd*) {}
void CWnd::OnDropFiles(const QStringList&) {}
void CWnd::OnDestroy() {}

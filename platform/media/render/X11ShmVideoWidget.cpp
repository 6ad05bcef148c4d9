// The X11 path's native child window.
#include "platform/media/render/X11ShmVideoWidget.h"

#include <QResizeEvent>

#include "platform/media/render/X11ShmVideoSurface.h"

X11ShmVideoWidget::X11ShmVideoWidget(X11ShmVideoSurface* surface, QWidget* parent)
    : QWidget(parent), m_surface(surface), m_proxy(std::make_shared<SurfaceProxy>(this))
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

X11ShmVideoWidget::~X11ShmVideoWidget() { m_proxy->Invalidate(); }

void X11ShmVideoWidget::paintEvent(QPaintEvent*) { m_surface->Paint(this); }

void X11ShmVideoWidget::resizeEvent(QResizeEvent* event)
{
    m_surface->OnWidgetResized(event->size().width(), event->size().height(), devicePixelRatioF());
    QWidget::resizeEvent(event);
}

// The X11 path's native child window.
#include "platform/media/render/X11ShmVideoWidget.h"

#include "platform/media/render/X11ShmVideoSurface.h"

X11ShmVideoWidget::X11ShmVideoWidget(X11ShmVideoSurface* surface, QWidget* parent)
    : SurfaceWidget(surface, parent), m_surface(surface)
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
}

void X11ShmVideoWidget::paintEvent(QPaintEvent*) { m_surface->Paint(this); }

// The shared drawing triggers of the drawing paths' native child windows.
#include "platform/media/render/EmbeddedVideoWindow.h"

#include <QExposeEvent>

EmbeddedVideoWindow::EmbeddedVideoWindow(QSurface::SurfaceType type)
{
    setSurfaceType(type);
    // The camera pane under it takes the clicks (its context menu) and the focus.
    setFlags(flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
}

void EmbeddedVideoWindow::exposeEvent(QExposeEvent*)
{
    if (isExposed())
        Render();
}

bool EmbeddedVideoWindow::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest) {
        Render();
        return true;
    }
    // A smaller window gets no expose: draw the picture at its new place all the same.
    if (event->type() == QEvent::Resize)
        requestUpdate();
    return QWindow::event(event);
}

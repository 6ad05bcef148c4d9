// Painting the picture into the child window's own buffer and handing it on.
#include "platform/media/render/BackingStoreVideoWindow.h"

#include <QExposeEvent>

#include "platform/media/render/RasterVideoSurface.h"

BackingStoreVideoWindow::BackingStoreVideoWindow(RasterVideoSurface* surface) : m_surface(surface), m_store(this)
{
    setSurfaceType(QSurface::RasterSurface);
    // The camera pane under it takes the clicks (its context menu) and the focus.
    setFlags(flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
}

void BackingStoreVideoWindow::Render()
{
    if (!isExposed())
        return;
    const QRect whole(QPoint(0, 0), size());
    if (whole.isEmpty())
        return;
    m_surface->FollowRatio(size(), devicePixelRatio());
    if (m_store.size() != size())
        m_store.resize(size());
    m_store.beginPaint(whole);
    QPaintDevice* device = m_store.paintDevice();
    if (device)
        m_surface->Paint(device, whole);
    m_store.endPaint();
    if (device)
        m_store.flush(whole);
}

void BackingStoreVideoWindow::exposeEvent(QExposeEvent*)
{
    if (isExposed())
        Render();
}

bool BackingStoreVideoWindow::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest) {
        Render();
        return true;
    }
    if (event->type() == QEvent::Resize)
        requestUpdate();
    return QWindow::event(event);
}

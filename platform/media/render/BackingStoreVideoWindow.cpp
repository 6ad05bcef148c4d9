// Painting the picture into the child window's own buffer and handing it on.
#include "platform/media/render/BackingStoreVideoWindow.h"

#include "platform/media/render/RasterVideoSurface.h"

// Render repaints the whole window each time: it fits the buffer to the window's size, has the
// surface paint into it, then flushes it to the screen.
BackingStoreVideoWindow::BackingStoreVideoWindow(RasterVideoSurface* surface)
    : EmbeddedVideoWindow(QSurface::RasterSurface), m_surface(surface), m_store(this)
{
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
    // Closes the beginPaint above even when there was no device to paint on; only the flush is
    // skipped then.
    m_store.endPaint();
    if (device)
        m_store.flush(whole);
}

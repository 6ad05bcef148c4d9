// The renderer's own top-level window.
#include "platform/media/render/VideoWindow.h"

#include <QPainter>
#include <QResizeEvent>

// Paints itself black and reports its new size to the callback on each resize event, so the owner
// can move the picture along.
VideoWindow::VideoWindow(std::function<void(int width, int height)> resized) : m_resized(std::move(resized))
{
    setWindowTitle(QStringLiteral("Video"));
    // paintEvent fills the whole area, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoWindow::resizeEvent(QResizeEvent* event)
{
    if (m_resized)
        m_resized(event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

void VideoWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

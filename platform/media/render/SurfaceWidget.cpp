// The shared part of the drawing paths' child widgets.
#include "platform/media/render/SurfaceWidget.h"

#include <QResizeEvent>

#include "platform/media/render/VideoSurface.h"

// Ties a child widget's lifetime and size to its surface: construction opens the proxy,
// destruction cuts it off before QWidget's destructor deletes the children, the proxy's relay
// among them, and each resize goes to the surface first and then to the subclass.
SurfaceWidget::SurfaceWidget(VideoSurface* surface, QWidget* parent)
    : QWidget(parent), m_videoSurface(surface), m_proxy(std::make_shared<SurfaceProxy>(this))
{
    // Qt no longer clears the background before a paint, so a subclass has to cover its whole area
    // or old pixels stay visible.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

SurfaceWidget::~SurfaceWidget() { m_proxy->Invalidate(); }

void SurfaceWidget::resizeEvent(QResizeEvent* event)
{
    // The size is in logical units, hence the ratio: 640 x 360 at 1.5 is 960 x 540 device pixels.
    m_videoSurface->OnWidgetResized(event->size().width(), event->size().height(), devicePixelRatioF());
    Resized();
    QWidget::resizeEvent(event);
}

// The raster path's child widget.
#include "platform/media/render/RasterVideoWidget.h"

#include <QPaintEvent>

#include "platform/media/render/RasterVideoSurface.h"

// Turns a new frame into a queued repaint of the picture's rectangle, which the surface then
// draws.
RasterVideoWidget::RasterVideoWidget(RasterVideoSurface* surface, QWidget* parent)
    : SurfaceWidget(surface, parent), m_surface(surface)
{
    setAutoFillBackground(false);
}

void RasterVideoWidget::OnFrameReady() { update(ToQRect(m_surface->CurrentLayout().picture)); }

void RasterVideoWidget::paintEvent(QPaintEvent* event)
{
    // Paint scales by the layout's ratio, so the surface is told the current one first.
    m_surface->FollowRatio(size(), devicePixelRatioF());
    m_surface->Paint(this, event->rect());
}

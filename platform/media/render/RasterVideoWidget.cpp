// The raster path's child widget.
#include "platform/media/render/RasterVideoWidget.h"

#include <QPaintEvent>
#include <QResizeEvent>

#include "platform/media/render/RasterVideoSurface.h"

RasterVideoWidget::RasterVideoWidget(RasterVideoSurface* surface, QWidget* parent)
    : QWidget(parent), m_surface(surface), m_proxy(std::make_shared<SurfaceProxy>(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

RasterVideoWidget::~RasterVideoWidget() { m_proxy->Invalidate(); }

void RasterVideoWidget::OnFrameReady() { update(ToQRect(m_surface->CurrentLayout().picture)); }

void RasterVideoWidget::paintEvent(QPaintEvent* event)
{
    m_surface->FollowRatio(size(), devicePixelRatioF());
    m_surface->Paint(this, event->rect());
}

void RasterVideoWidget::resizeEvent(QResizeEvent* event)
{
    m_surface->OnWidgetResized(event->size().width(), event->size().height(), devicePixelRatioF());
    QWidget::resizeEvent(event);
}

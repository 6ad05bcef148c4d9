// The backing-store path's widget: the native child window embedded in the pane.
#include "platform/media/render/BackingStoreVideoWidget.h"

#include <QResizeEvent>

#include "platform/media/render/BackingStoreVideoWindow.h"
#include "platform/media/render/RasterVideoSurface.h"

BackingStoreVideoWidget::BackingStoreVideoWidget(RasterVideoSurface* surface, QWidget* parent)
    : QWidget(parent), m_surface(surface), m_proxy(std::make_shared<SurfaceProxy>(this)),
      m_window(new BackingStoreVideoWindow(surface)), m_container(QWidget::createWindowContainer(m_window, this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_container->setFocusPolicy(Qt::NoFocus);
}

BackingStoreVideoWidget::~BackingStoreVideoWidget() { m_proxy->Invalidate(); }

void BackingStoreVideoWidget::OnFrameReady() { m_window->Render(); }

// The window covers the whole widget: a repaint asked of the widget draws the window again.
void BackingStoreVideoWidget::paintEvent(QPaintEvent*) { m_window->Render(); }

void BackingStoreVideoWidget::resizeEvent(QResizeEvent* event)
{
    m_surface->OnWidgetResized(event->size().width(), event->size().height(), devicePixelRatioF());
    m_container->setGeometry(rect());
    QWidget::resizeEvent(event);
}

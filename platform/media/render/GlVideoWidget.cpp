// The OpenGL path's widget: the native OpenGL window embedded in the pane.
#include "platform/media/render/GlVideoWidget.h"

#include <QResizeEvent>

#include "platform/media/render/GlVideoSurface.h"
#include "platform/media/render/GlVideoWindow.h"

GlVideoWidget::GlVideoWidget(GlVideoSurface* surface, QWidget* parent)
    : QWidget(parent), m_surface(surface), m_proxy(std::make_shared<SurfaceProxy>(this)),
      m_window(new GlVideoWindow(surface)), m_container(QWidget::createWindowContainer(m_window, this))
{
    // The window covers the widget, so the widget itself never paints a pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    m_container->setFocusPolicy(Qt::NoFocus);
}

GlVideoWidget::~GlVideoWidget() { m_proxy->Invalidate(); }

void GlVideoWidget::OnFrameReady() { m_window->Render(); }

void GlVideoWidget::paintEvent(QPaintEvent*) { m_window->Render(); }

void GlVideoWidget::resizeEvent(QResizeEvent* event)
{
    m_surface->OnWidgetResized(event->size().width(), event->size().height());
    m_container->setGeometry(0, 0, event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

// The OpenGL path's widget: the native OpenGL window embedded in the pane.
#include "platform/media/render/GlVideoWidget.h"

#include <QPaintEvent>
#include <QPainter>

#include "platform/media/render/GlVideoSurface.h"
#include "platform/media/render/GlVideoWindow.h"

GlVideoWidget::GlVideoWidget(GlVideoSurface* surface, QWidget* parent)
    : SurfaceWidget(surface, parent), m_surface(surface), m_window(new GlVideoWindow(surface)),
      m_container(QWidget::createWindowContainer(m_window, this))
{
    m_container->setFocusPolicy(Qt::NoFocus);
}

bool GlVideoWidget::PlaceWindow()
{
    QRect area = ToQRect(m_surface->CurrentLayout().picture);
    if (area.isEmpty())
        area = rect();
    if (m_container->geometry() == area)
        return false;
    m_container->setGeometry(area);
    m_window->SetOrigin(area.topLeft());
    return true;
}

void GlVideoWidget::OnFrameReady()
{
    // A new frame size moves the picture without any call on the UI thread but this one.
    if (PlaceWindow())
        update();
    m_window->Render();
}

void GlVideoWidget::paintEvent(QPaintEvent* event)
{
    PlaceWindow();
    // Only the bars show: the window covers the rest.
    QPainter(this).fillRect(event->rect(), Qt::black);
    m_window->Render();
}

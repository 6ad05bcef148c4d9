// The backing-store path's widget: the native child window embedded in the pane.
#include "platform/media/render/BackingStoreVideoWidget.h"

#include "platform/media/render/BackingStoreVideoWindow.h"
#include "platform/media/render/RasterVideoSurface.h"

BackingStoreVideoWidget::BackingStoreVideoWidget(RasterVideoSurface* surface, QWidget* parent)
    : SurfaceWidget(surface, parent), m_window(new BackingStoreVideoWindow(surface)),
      m_container(QWidget::createWindowContainer(m_window, this))
{
    m_container->setFocusPolicy(Qt::NoFocus);
}

void BackingStoreVideoWidget::OnFrameReady() { m_window->Render(); }

// The window covers the whole widget: a repaint asked of the widget draws the window again.
void BackingStoreVideoWidget::paintEvent(QPaintEvent*) { m_window->Render(); }

void BackingStoreVideoWidget::Resized() { m_container->setGeometry(rect()); }

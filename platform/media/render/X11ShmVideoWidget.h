// The child widget of the X11 drawing path: a native window that Qt does not paint.
#pragma once

#include "platform/media/render/SurfaceWidget.h"

class X11ShmVideoSurface;

class X11ShmVideoWidget : public SurfaceWidget {
    Q_OBJECT
public:
    X11ShmVideoWidget(X11ShmVideoSurface* surface, QWidget* parent);

    void OnFrameReady() override { update(); }
    // The surface puts its images into the window itself.
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    X11ShmVideoSurface* m_surface;
};

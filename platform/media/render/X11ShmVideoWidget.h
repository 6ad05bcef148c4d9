// The child widget of the X11 drawing path: a native window that Qt does not paint.
#pragma once

#include <memory>

#include <QWidget>

#include "platform/media/render/SurfaceProxy.h"

class X11ShmVideoSurface;

class X11ShmVideoWidget : public QWidget {
    Q_OBJECT
public:
    X11ShmVideoWidget(X11ShmVideoSurface* surface, QWidget* parent);
    ~X11ShmVideoWidget() override;

    std::shared_ptr<SurfaceProxy> Proxy() const { return m_proxy; }
    Q_INVOKABLE void OnFrameReady() { update(); }
    // The surface puts its images into the window itself.
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    X11ShmVideoSurface* m_surface;
    std::shared_ptr<SurfaceProxy> m_proxy;
};

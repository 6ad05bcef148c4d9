// The child widget of the backing-store path: a holder for its native child window.
#pragma once

#include <memory>

#include <QWidget>

#include "platform/media/render/SurfaceProxy.h"

class BackingStoreVideoWindow;
class RasterVideoSurface;

// Embeds a BackingStoreVideoWindow over the whole widget and has it draw each new frame at once.
class BackingStoreVideoWidget : public QWidget {
    Q_OBJECT
public:
    BackingStoreVideoWidget(RasterVideoSurface* surface, QWidget* parent);
    ~BackingStoreVideoWidget() override;

    std::shared_ptr<SurfaceProxy> Proxy() const { return m_proxy; }
    // A new frame came: the window draws it now.
    Q_INVOKABLE void OnFrameReady();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    RasterVideoSurface* m_surface;
    std::shared_ptr<SurfaceProxy> m_proxy;
    BackingStoreVideoWindow* m_window; // owned by m_container
    QWidget* m_container;              // owned by this widget
};

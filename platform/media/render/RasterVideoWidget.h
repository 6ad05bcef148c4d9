// The child widget of the raster drawing path.
#pragma once

#include <memory>

#include <QWidget>

#include "platform/media/render/SurfaceProxy.h"

class RasterVideoSurface;

// Paints what its surface hands it; tells the proxy when it goes so no late frame reaches it.
class RasterVideoWidget : public QWidget {
    Q_OBJECT
public:
    RasterVideoWidget(RasterVideoSurface* surface, QWidget* parent);
    ~RasterVideoWidget() override;

    std::shared_ptr<SurfaceProxy> Proxy() const { return m_proxy; }
    // A new frame came: only the picture's rectangle needs drawing again.
    Q_INVOKABLE void OnFrameReady();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    RasterVideoSurface* m_surface;
    std::shared_ptr<SurfaceProxy> m_proxy;
};

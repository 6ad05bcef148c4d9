// The child widget of the raster drawing path.
#pragma once

#include "platform/media/render/SurfaceWidget.h"

class RasterVideoSurface;

// Paints what its surface hands it.
class RasterVideoWidget : public SurfaceWidget {
    Q_OBJECT
public:
    RasterVideoWidget(RasterVideoSurface* surface, QWidget* parent);

    // A new frame came: only the picture's rectangle needs drawing again.
    void OnFrameReady() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RasterVideoSurface* m_surface;
};

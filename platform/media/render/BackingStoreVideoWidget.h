// The child widget of the backing-store path: a holder for its native child window.
#pragma once

#include "platform/media/render/SurfaceWidget.h"

class BackingStoreVideoWindow;
class RasterVideoSurface;

// Embeds a BackingStoreVideoWindow over the whole widget and has it draw each new frame at once.
class BackingStoreVideoWidget : public SurfaceWidget {
    Q_OBJECT
public:
    BackingStoreVideoWidget(RasterVideoSurface* surface, QWidget* parent);

    // A new frame came: the window draws it now.
    void OnFrameReady() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void Resized() override;

private:
    BackingStoreVideoWindow* m_window; // owned by m_container
    QWidget* m_container;              // owned by this widget
};

// The child widget of the OpenGL drawing path: a holder for its native OpenGL window.
#pragma once

#include "platform/media/render/SurfaceWidget.h"

class GlVideoSurface;
class GlVideoWindow;

// Embeds a GlVideoWindow over the picture's rectangle and hands it each new frame at once; the
// frame never goes through the top-level window's backing store. The widget paints the black
// bars around the picture itself, once for each placement, so that the OpenGL window clears,
// shades and swaps only the picture's pixels.
class GlVideoWidget : public SurfaceWidget {
    Q_OBJECT
public:
    GlVideoWidget(GlVideoSurface* surface, QWidget* parent);

    // A new frame came: the window draws it now.
    void OnFrameReady() override;

protected:
    // A repaint of the widget (a new placement, a repaint asked for) draws the window again.
    void paintEvent(QPaintEvent* event) override;
    void Resized() override { PlaceWindow(); }

private:
    // Puts the window over the picture (over the whole widget before there is one); true when
    // it moved, so the bars need painting again.
    bool PlaceWindow();

    GlVideoSurface* m_surface;
    GlVideoWindow* m_window; // owned by m_container
    QWidget* m_container;    // owned by this widget
};

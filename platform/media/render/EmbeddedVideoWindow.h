// What the native child windows of the drawing paths share: their flags and when they draw.
#pragma once

#include <QWindow>

// A window embedded over the camera pane that draws itself when it is exposed, when an update
// is asked of it and after each resize. Mouse and keyboard input pass through it to the pane.
// UI thread only.
class EmbeddedVideoWindow : public QWindow {
public:
    explicit EmbeddedVideoWindow(QSurface::SurfaceType type);

    // Draws the newest frame (or the last one again) now, when the window is on the screen.
    virtual void Render() = 0;

protected:
    void exposeEvent(QExposeEvent* event) override;
    bool event(QEvent* event) override;
};

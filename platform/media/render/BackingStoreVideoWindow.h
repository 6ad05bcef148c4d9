// The native child window of the backing-store path.
#pragma once

#include <QBackingStore>
#include <QWindow>

class RasterVideoSurface;

// A raster window with a backing store of its own, as large as the pane in device pixels; each
// frame is painted into it and flushed. Mouse and keyboard input pass through it to the pane.
// UI thread only.
class BackingStoreVideoWindow : public QWindow {
public:
    explicit BackingStoreVideoWindow(RasterVideoSurface* surface);

    // Draws the newest frame (or the last one again) now, when the window is on the screen.
    void Render();

protected:
    void exposeEvent(QExposeEvent* event) override;
    bool event(QEvent* event) override;

private:
    RasterVideoSurface* m_surface;
    QBackingStore m_store;
};

// The native child window of the backing-store path.
#pragma once

#include <QBackingStore>

#include "platform/media/render/EmbeddedVideoWindow.h"

class RasterVideoSurface;

// A raster window with a backing store of its own, as large as the pane in device pixels; each
// frame is painted into it and flushed. UI thread only.
class BackingStoreVideoWindow : public EmbeddedVideoWindow {
public:
    explicit BackingStoreVideoWindow(RasterVideoSurface* surface);

    void Render() override;

private:
    RasterVideoSurface* m_surface;
    QBackingStore m_store;
};

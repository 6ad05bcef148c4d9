// The shared-memory drawing path where there is no X server: a native child window of the pane
// painted through the toolkit's backing store (on Wayland, wl_shm buffers of a subsurface).
#pragma once

#include "platform/media/render/RasterVideoSurface.h"

// Frames are converted on the streaming thread as the raster path converts them; the UI thread
// copies the picture into the child window's shared-memory buffer and hands it to the
// compositor, without going through the top-level window's own backing store.
class BackingStoreVideoSurface : public RasterVideoSurface {
protected:
    MadeWidget CreateWidget(QWidget* parent) override;
};

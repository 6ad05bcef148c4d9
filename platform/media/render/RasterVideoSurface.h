// The raster drawing path: frames converted and scaled in software, painted as images.
#pragma once

#include <array>

#include <QImage>

#include "platform/media/render/SoftwareScaler.h"
#include "platform/media/render/VideoSurface.h"

// Converts each frame on the streaming thread straight to the picture's size, so the UI
// thread only copies the image onto the widget.
class RasterVideoSurface : public VideoSurface {
public:
    // UI thread: paints the dirty part (in widget pixels) of the widget, or of a buffer as
    // large as it, black around the picture.
    void Paint(QPaintDevice* device, const QRect& dirty);

protected:
    MadeWidget CreateWidget(QWidget* parent) override;
    bool FillSlot(int slot, const Layout& layout, const BYTE* data, std::size_t length) override;

private:
    std::array<QImage, FrameMailbox::kSlots> m_images;
    SoftwareScaler m_scaler;
};

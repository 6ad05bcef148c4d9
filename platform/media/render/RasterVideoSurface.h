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
    // UI thread: paints the dirty part of the widget (black around the picture).
    void Paint(QWidget* widget, const QRect& dirty);

protected:
    MadeWidget CreateWidget(QWidget* parent) override;
    bool FillSlot(int slot, const Layout& layout, const BYTE* data, std::size_t length) override;

private:
    std::array<QImage, FrameMailbox::kSlots> m_images;
    SoftwareScaler m_scaler;
};

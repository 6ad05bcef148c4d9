// The raster drawing path: software conversion on the streaming thread, a blit on the UI thread.
#include "platform/media/render/RasterVideoSurface.h"

#include <QPainter>

#include "platform/media/render/PictureFit.h"
#include "platform/media/render/RasterVideoWidget.h"

VideoSurface::MadeWidget RasterVideoSurface::CreateWidget(QWidget* parent)
{
    auto* widget = new RasterVideoWidget(this, parent); // owned by parent
    return MadeWidget{widget, widget->Proxy()};
}

bool RasterVideoSurface::FillSlot(int slot, const Layout& layout, const BYTE* data, std::size_t length)
{
    const QSize picture = ToQRect(layout.devicePicture).size();
    if (picture.isEmpty())
        return false;
    QImage& image = m_images[static_cast<std::size_t>(slot)];
    // The image is remade only when the picture's size changes.
    if (image.size() != picture)
        image = QImage(picture, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    return m_scaler.Convert(layout.format, data, length, layout.source, image.bits(),
                            static_cast<int>(image.bytesPerLine()), picture.width(), picture.height());
}

void RasterVideoSurface::Paint(QPaintDevice* device, const QRect& dirty)
{
    const bool fresh = TakeFrame();
    const int slot = m_mailbox.ConsumerSlot();
    const Layout layout = CurrentLayout();
    const QRect picture = ToQRect(layout.devicePicture);
    QPainter painter(device);
    if (slot < 0 || picture.isEmpty()) {
        painter.fillRect(QRect(0, 0, layout.target.cx, layout.target.cy), Qt::black);
        return;
    }
    // From here on in device pixels, where the picture was fitted and converted.
    painter.setTransform(QTransform::fromScale(1.0 / layout.ratio, 1.0 / layout.ratio));
    const QRect area(0, 0, layout.deviceTarget.cx, layout.deviceTarget.cy);
    const QRect dirtyArea = QRectF(QPointF(dirty.topLeft()) * layout.ratio, QSizeF(dirty.size()) * layout.ratio)
                                .toAlignedRect()
                                .intersected(area);
    const QImage& image = m_images[static_cast<std::size_t>(slot)];
    // Black only where the picture is not, so the picture itself is written once.
    RECT borders[4];
    const int count = aspect_ratio::Borders(layout.devicePicture, RECT{0, 0, area.width(), area.height()}, borders);
    for (int i = 0; i < count; ++i) {
        const QRect band = ToQRect(borders[i]);
        if (band.intersects(dirtyArea))
            painter.fillRect(band.intersected(dirtyArea), Qt::black);
    }
    // The picture is opaque: copy it rather than blend it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (image.size() == picture.size()) {
        painter.drawImage(picture.topLeft(), image);
    } else {
        // The picture was resized since this frame was made: scale it until the next one comes.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(picture, image);
    }
    const OverlayBand& overlay = Overlay();
    if (const QRect band = overlay.PlaceIn(picture); !band.isEmpty()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(band.topLeft(), overlay.Image(), QRect(QPoint(0, 0), band.size()));
    }
    if (fresh)
        CountShownFrame();
}

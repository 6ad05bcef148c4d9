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
    const QSize picture = ToQRect(layout.picture).size();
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

void RasterVideoSurface::Paint(QWidget* widget, const QRect& dirty)
{
    const bool fresh = TakeFrame();
    const int slot = m_mailbox.ConsumerSlot();
    const Layout layout = CurrentLayout();
    const QRect picture = ToQRect(layout.picture);
    QPainter painter(widget);
    if (slot < 0 || picture.isEmpty()) {
        painter.fillRect(widget->rect(), Qt::black);
        return;
    }
    const QImage& image = m_images[static_cast<std::size_t>(slot)];
    // Black only where the picture is not, so the picture itself is written once.
    RECT borders[4];
    const int count = aspect_ratio::Borders(layout.picture, RECT{0, 0, widget->width(), widget->height()}, borders);
    for (int i = 0; i < count; ++i) {
        const QRect band = ToQRect(borders[i]);
        if (band.intersects(dirty))
            painter.fillRect(band.intersected(dirty), Qt::black);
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

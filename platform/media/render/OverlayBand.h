// The statistics band a drawing path lays over its picture: text laid out once into an image.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

// Made on the UI thread when the text changes (about once a second), never per frame: each
// frame the paths only copy or blend the finished image.
class OverlayBand {
public:
    // Lays out text (its lines as they stand) in a small font, white on translucent black, in
    // the device pixels of a screen of ratio device pixels to the point.
    void SetText(const QString& text, qreal ratio = 1.0);
    bool IsEmpty() const { return m_image.isNull(); }
    // Premultiplied ARGB; null when there is no text.
    const QImage& Image() const { return m_image; }
    // Rises each time the image changes, so a path that uploads it knows when to again.
    unsigned Generation() const { return m_generation; }
    // Where the band goes over a picture placed at picture, in device pixels: its top left, a
    // few pixels in, cut to the picture; empty when nothing of it fits.
    QRect PlaceIn(const QRect& picture) const;

private:
    QString m_text;
    qreal m_ratio = 1.0;
    QImage m_image;
    unsigned m_generation = 0;
};

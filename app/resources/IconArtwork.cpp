// Icons 128 and 129: a camera, and a camera on a page, scaled by drawing at each size.
#include "app/resources/IconArtwork.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Paints the two icons with QPainter, once for each pixel size, instead of loading pictures. Each
// image starts as a transparent square; the camera is laid out in fractions of a given rectangle,
// so the same drawing fills the application icon and sits small on the document page. The two
// public functions gather the finished sizes, largest first.
QImage Canvas(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without this fill the parts left unpainted would show
    // garbage.
    image.fill(Qt::transparent);
    return image;
}

// A camera body with a lens and a recording light inside rect.
void Camera(QPainter& p, const QRectF& rect)
{
    const qreal w = rect.width();
    const qreal h = rect.height();
    // The outline thins with the camera but stops at one pixel: a width of 42 gives 1.75, while 14
    // would give 0.58 and is raised to 1.
    p.setPen(QPen(QColor(32, 32, 40), qMax(1.0, w / 24)));
    p.setBrush(QColor(64, 72, 88));
    // The hump is painted before the body, which covers its lower edge: it spans 0.10 to 0.32 of
    // the height and the body starts at 0.25.
    p.drawRoundedRect(QRectF(rect.left() + w * 0.25, rect.top() + h * 0.10, w * 0.30, h * 0.22), w * 0.04, w * 0.04);
    p.drawRoundedRect(QRectF(rect.left(), rect.top() + h * 0.25, w, h * 0.70), w * 0.10, w * 0.10);
    const QPointF centre(rect.left() + w * 0.50, rect.top() + h * 0.60);
    p.setBrush(QColor(230, 230, 235));
    p.drawEllipse(centre, w * 0.27, w * 0.27);
    p.setBrush(QColor(30, 90, 200));
    p.drawEllipse(centre, w * 0.17, w * 0.17);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(QPointF(rect.left() + w * 0.85, rect.top() + h * 0.38), w * 0.06, w * 0.06);
}

QImage CameraImage(int size)
{
    QImage image = Canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At 48 pixels the margin is 3, which leaves a camera 42 pixels square.
    const qreal margin = size / 16.0;
    Camera(p, QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    return image;
}

QImage DocumentImage(int size)
{
    QImage image = Canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const qreal fold = s * 0.25;
    QPainterPath page;
    page.moveTo(s * 0.15, s * 0.03);
    page.lineTo(s * 0.85 - fold, s * 0.03);
    page.lineTo(s * 0.85, s * 0.03 + fold);
    page.lineTo(s * 0.85, s * 0.97);
    page.lineTo(s * 0.15, s * 0.97);
    page.closeSubpath();
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(page);
    // The two inner edges of the folded corner; the slanted edge is already part of the page
    // outline.
    p.drawPolyline(QPolygonF({QPointF(s * 0.85 - fold, s * 0.03), QPointF(s * 0.85 - fold, s * 0.03 + fold),
                              QPointF(s * 0.85, s * 0.03 + fold)}));
    // Drawn last so that it lies on top of the white page.
    Camera(p, QRectF(s * 0.22, s * 0.40, s * 0.56, s * 0.45));
    return image;
}

} // namespace

IconResource ApplicationIcon() { return IconResource{{CameraImage(48), CameraImage(32), CameraImage(16)}}; }

IconResource DocumentIcon() { return IconResource{{DocumentImage(32), DocumentImage(16)}}; }

// Laying the statistics text out into the band image.
#include "platform/media/render/OverlayBand.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

namespace {
constexpr int kPadding = 4;
constexpr int kMargin = 4;
constexpr int kPointSize = 8;
constexpr int kBandAlpha = 150;
} // namespace

void OverlayBand::SetText(const QString& text, qreal ratio)
{
    if (text == m_text && ratio == m_ratio)
        return;
    m_text = text;
    m_ratio = ratio > 0 ? ratio : 1.0;
    ++m_generation;
    if (text.isEmpty()) {
        m_image = QImage();
        return;
    }
    QFont font;
    font.setPointSize(kPointSize);
    const QFontMetrics metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height();
    const QSize size(width + 2 * kPadding, lineHeight * static_cast<int>(lines.size()) + 2 * kPadding);
    // Laid out in points and drawn in device pixels, so the band keeps its size on a dense screen.
    m_image = QImage((QSizeF(size) * m_ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_image.fill(QColor(0, 0, 0, kBandAlpha));
    QPainter painter(&m_image);
    painter.scale(m_ratio, m_ratio);
    painter.setFont(font);
    painter.setPen(Qt::white);
    int y = kPadding + metrics.ascent();
    // Plain text, line by line: what a source reports is never taken as markup.
    for (const QString& line : lines) {
        painter.drawText(kPadding, y, line);
        y += lineHeight;
    }
}

QRect OverlayBand::PlaceIn(const QRect& picture) const
{
    if (m_image.isNull() || picture.isEmpty())
        return QRect();
    const int margin = qRound(kMargin * m_ratio);
    const QRect band(picture.topLeft() + QPoint(margin, margin), m_image.size());
    return band.intersected(picture);
}

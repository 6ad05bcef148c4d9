// The statistics band is laid out in points and drawn in device pixels at the screen's ratio.
#include "platform/media/render/OverlayBand.h"

#include <QColor>
#include <QString>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {
// The rows of the band where some text is drawn (a near-white pixel).
int RowsWithText(const QImage& image)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 200) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

class OverlayBandRatio : public testing::TestWithParam<qreal> {};

// At ratio r the band, its text and its margin are r times their size at ratio 1, so the band
// covers the same part of the picture on a dense screen as on a plain one.
TEST_P(OverlayBandRatio, ScalesTheBandItsTextAndItsMarginByTheRatio)
{
    const qreal ratio = GetParam();
    const QString text = QStringLiteral("Camera Simulator  320x240 YUY2  15.00 fps\nreceived 15.0 fps");
    OverlayBand plain;
    plain.SetText(text);
    OverlayBand dense;
    dense.SetText(text, ratio);
    const QSize expected = (QSizeF(plain.Image().size()) * ratio).toSize();
    EXPECT_LE(std::abs(dense.Image().width() - expected.width()), 1);
    EXPECT_LE(std::abs(dense.Image().height() - expected.height()), 1);
    // Hinting and smoothing differ between sizes: the text's rows follow the ratio roughly, far
    // from the count a band drawn at ratio 1 in a larger image would show.
    const double rows = RowsWithText(dense.Image()) / (RowsWithText(plain.Image()) * ratio);
    EXPECT_GT(rows, 0.85);
    EXPECT_LT(rows, 1.35);

    const QRect picture(100, 50, 2000, 1000);
    const QRect band = dense.PlaceIn(picture);
    EXPECT_EQ(band.topLeft(), picture.topLeft() + QPoint(qRound(4 * ratio), qRound(4 * ratio)));
    EXPECT_EQ(band.size(), dense.Image().size());
    // The same text at another ratio is laid out again; the paths see a new generation.
    const unsigned generation = dense.Generation();
    dense.SetText(text, ratio * 2);
    EXPECT_NE(dense.Generation(), generation);
}

std::string RatioName(const testing::TestParamInfo<qreal>& row)
{
    return QStringLiteral("x%1").arg(qRound(row.param * 100)).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ratios, OverlayBandRatio, testing::Values(1.0, 1.25, 1.5, 2.0), RatioName);
} // namespace

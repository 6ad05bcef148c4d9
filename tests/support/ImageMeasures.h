// How close two pictures are, for tests that compare what was shown or saved with a reference.
#pragma once

#include <QImage>
#include <cmath>

namespace image_test {
// Peak signal-to-noise ratio over the R, G and B of every pixel, in dB; 99 for equal pictures.
inline double Psnr(const QImage& a, const QImage& b)
{
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                squares += static_cast<double>(d * d);
        }
    }
    const double mean = squares / (3.0 * a.width() * a.height());
    return mean == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}
} // namespace image_test

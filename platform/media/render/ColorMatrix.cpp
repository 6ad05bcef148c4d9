// The BT.601 limited-range matrix, derived from the standard's luma weights.
#include "platform/media/render/ColorMatrix.h"

// Works the factors out in double from two luma weights and the range scales, narrowing to float
// only when they are stored.
ColorMatrix ColorMatrix::Bt601Limited()
{
    constexpr double kr = 0.299;
    constexpr double kb = 0.114;
    constexpr double kg = 1.0 - kr - kb;
    constexpr double lumaScale = 255.0 / 219.0;
    constexpr double chromaScale = 255.0 / 224.0;
    const double rv = 2.0 * (1.0 - kr) * chromaScale;
    const double bu = 2.0 * (1.0 - kb) * chromaScale;
    // Green is what luma leaves once red and blue are taken out, so both factors are negative: gu
    // about -0.392, gv about -0.813.
    const double gu = -bu * kb / kg;
    const double gv = -rv * kr / kg;
    ColorMatrix m;
    // clang-format off
    m.matrix = {static_cast<float>(lumaScale), 0.0f, static_cast<float>(rv),
                static_cast<float>(lumaScale), static_cast<float>(gu), static_cast<float>(gv),
                static_cast<float>(lumaScale), static_cast<float>(bu), 0.0f};
    // clang-format on
    m.offset = {16.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f};
    return m;
}

// The YUV to RGB matrix the renderers use for camera video.
#pragma once

#include <array>

// rgb = matrix * (yuv - offset), every value normalised to 0..1, matrix row by row.
struct ColorMatrix {
    std::array<float, 9> matrix{};
    std::array<float, 3> offset{};

    // BT.601 with limited range (luma 16..235, chroma 16..240), as cameras deliver.
    static ColorMatrix Bt601Limited();
};

// The moving test pattern the fake cameras send as JPEG, and how a decoded frame is matched to it.
#pragma once

#include <cstdint>
#include <vector>

namespace test_pattern {
struct Colour {
    int r;
    int g;
    int b;
};

// Eight bars at 75% (white, yellow, cyan, green, magenta, red, blue, black) across the width,
// moved left by width / 64 pixels per frame; phase is the frame's number.
Colour At(int width, int x, int phase);
// The pattern as a baseline JPEG; subsampling and quality as libjpeg-turbo names them.
std::vector<std::uint8_t> Jpeg(int width, int height, int phase, int subsampling, int quality = 90);
// A colour in BT.601 limited-range YCbCr.
void ToYuv(const Colour& colour, int* y, int* cb, int* cr);

// How a decoded planar 4:2:0 frame (Y, then Cb, then Cr) compares with the pattern at a phase,
// over points away from the bars' edges (where JPEG rings).
struct Match {
    int phase = -1;
    int worstLuma = 255;
    int worstChroma = 255;
};
Match Compare(const std::uint8_t* i420, int width, int height, int phase);
// The same at the phase the frame is closest to, of the 64 the pattern has.
Match BestMatch(const std::uint8_t* i420, int width, int height);
} // namespace test_pattern

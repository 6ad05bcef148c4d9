// Colour-bar test frames in the layouts the renderers take, with the colours they stand for.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/media/render/VideoFormat.h"

namespace colour_bars {
struct Rgb {
    int r;
    int g;
    int b;
};

// White, yellow, cyan, green, magenta, red, blue, black, left to right.
inline constexpr std::array<Rgb, 8> kBars = {
    {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0}, {255, 0, 255}, {255, 0, 0}, {0, 0, 255}, {0, 0, 0}}};

// A frame of eight vertical bars of equal width (BT.601 limited range).
std::vector<BYTE> Make(const VideoFormat& format);
} // namespace colour_bars

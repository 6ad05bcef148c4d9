// Reading the frame-number barcode of the whole-path test videos off an X screen: the cells'
// lightness, their decoding, and finding the row that carries a changing barcode.
//
// The barcode is 22 equal cells across the frame: a white cell, the frame number's ten bits
// (most significant first, white for 1), the same ten bits inverted, and a white cell. The
// inverted half makes a torn or half-drawn read fail instead of giving a wrong number.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace screen_barcode {
constexpr int kCells = 22;
constexpr int kBits = 10;

struct Span {
    int x = 0;
    int width = 0;
};

// Pixels of one screen row as the server holds them (32-bit BGRX), light or dark.
inline std::vector<bool> Lightness(const std::uint8_t* bgrx, int width)
{
    std::vector<bool> light(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = bgrx + 4 * x;
        light[static_cast<std::size_t>(x)] = (p[0] + 2 * p[1] + p[2]) > 4 * 128;
    }
    return light;
}

// The frame number that the cells of span carry, when they are a valid barcode.
inline std::optional<int> Decode(const std::vector<bool>& light, Span span)
{
    auto cell = [&](int i) {
        const int x = span.x + (2 * i + 1) * span.width / (2 * kCells);
        return light[static_cast<std::size_t>(x)];
    };
    if (!cell(0) || !cell(kCells - 1))
        return std::nullopt;
    int value = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        const bool b = cell(1 + bit);
        if (b == cell(1 + kBits + bit))
            return std::nullopt;
        value = value * 2 + (b ? 1 : 0);
    }
    return value;
}

// The widest run from a dark-to-light edge to a light-to-dark edge that decodes.
inline std::optional<Span> Find(const std::vector<bool>& light)
{
    std::vector<int> rises, falls;
    const int width = static_cast<int>(light.size());
    // A barcode row has a few dozen edges; rows of text have many more and are passed over.
    constexpr std::size_t kMaxEdges = 64;
    for (int x = 0; x < width; ++x) {
        const bool before = x > 0 && light[static_cast<std::size_t>(x - 1)];
        const bool after = x + 1 < width && light[static_cast<std::size_t>(x + 1)];
        if (light[static_cast<std::size_t>(x)] && !before)
            rises.push_back(x);
        if (light[static_cast<std::size_t>(x)] && !after)
            falls.push_back(x + 1);
        if (rises.size() > kMaxEdges)
            return std::nullopt;
    }
    std::optional<Span> best;
    for (int start : rises)
        for (int end : falls) {
            const Span span{start, end - start};
            if (span.width >= 2 * kCells && (!best || span.width > best->width) && Decode(light, span))
                best = span;
        }
    return best;
}

struct Reply {
    void operator()(xcb_get_image_reply_t* r) const { std::free(r); }
};
using ImageReply = std::unique_ptr<xcb_get_image_reply_t, Reply>;

inline ImageReply Grab(xcb_connection_t* c, xcb_window_t root, int x, int y, int width, int height)
{
    return ImageReply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u),
        nullptr));
}

struct Placement {
    int row = 0;
    Span span;
};

// The middle row of the tallest band of rows that carry a barcode, and its span there. A row
// counts only when its number changed between two looks 300 ms apart: a still picture (a
// window left on the screen, stripes that happen to decode) is never taken for the video.
inline std::optional<Placement> Locate(xcb_connection_t* c, const xcb_screen_t* screen)
{
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    ImageReply image = Grab(c, screen->root, 0, 0, width, height);
    if (!image)
        return std::nullopt;
    const std::uint8_t* data = xcb_get_image_data(image.get());
    std::vector<std::optional<Span>> spans(static_cast<std::size_t>(height));
    std::vector<int> values(static_cast<std::size_t>(height), -1);
    for (int y = 0; y < height; ++y) {
        const std::vector<bool> light = Lightness(data + 4 * width * y, width);
        spans[static_cast<std::size_t>(y)] = Find(light);
        if (spans[static_cast<std::size_t>(y)])
            values[static_cast<std::size_t>(y)] = *Decode(light, *spans[static_cast<std::size_t>(y)]);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    image = Grab(c, screen->root, 0, 0, width, height);
    if (!image)
        return std::nullopt;
    data = xcb_get_image_data(image.get());
    for (int y = 0; y < height; ++y) {
        std::optional<Span>& span = spans[static_cast<std::size_t>(y)];
        if (!span)
            continue;
        const std::optional<int> later = Decode(Lightness(data + 4 * width * y, width), *span);
        if (!later || *later == values[static_cast<std::size_t>(y)])
            span.reset();
    }
    int runStart = -1, bestStart = -1, bestLength = 0;
    for (int y = 0; y <= height; ++y) {
        const bool found = y < height && spans[static_cast<std::size_t>(y)];
        if (found && runStart < 0)
            runStart = y;
        if (!found && runStart >= 0) {
            if (y - runStart > bestLength) {
                bestLength = y - runStart;
                bestStart = runStart;
            }
            runStart = -1;
        }
    }
    if (bestLength < 3)
        return std::nullopt;
    const int row = bestStart + bestLength / 2;
    return Placement{row, *spans[static_cast<std::size_t>(row)]};
}
} // namespace screen_barcode

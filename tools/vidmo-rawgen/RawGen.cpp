// vidmo-rawgen: writes a raw video file of moving colour bars with a frame counter.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "simulator/RawFrameLayout.h"
#include "tools/ToolArguments.h"

namespace {
using tool_arguments::ParseOptions;
using tool_arguments::ToolOptions;

const char kUsage[] =
    "usage: vidmo-rawgen [--fourcc YV12|IYUV|Y800|YUY2] [--size WxH] [--frames N] [--head H] OUTPUT\n";

struct Yuv {
    std::uint8_t y, u, v;
};

// 75% colour bars in BT.601 limited range: white, yellow, cyan, green, magenta, red, blue, black.
constexpr Yuv kBars[8] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                          {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128}};

// Digits 0-9 in a 3 x 5 grid, one nibble per row (bit 2 the left column).
constexpr std::uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                         {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                         {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// The colour of pixel (x, y) of frame n: bars moving right by 4 pixels per frame, and the frame
// number in black-on-white digits at the top left.
Yuv PixelAt(int x, int y, int n, int width, int height)
{
    // Frames under 144 lines high get one pixel per digit cell, taller ones a 4 x 4 block.
    const int scale = height >= 144 ? 4 : 1;
    const int digitWidth = 4 * scale;
    char text[16];
    const int count = std::snprintf(text, sizeof text, "%d", n);
    // Each digit takes four cells, three drawn and one gap, after a two-cell margin. At scale 4,
    // frame 12 has two digits, so boxRight is 8 + 2 * 16 = 40 and the white box ends before x =
    // 44.
    const int boxRight = 2 * scale + count * digitWidth;
    const int boxBottom = 2 * scale + 5 * scale;
    if (x < boxRight + scale && y < boxBottom + scale) {
        const int cx = x - 2 * scale;
        const int cy = (y - 2 * scale) / scale;
        if (cx >= 0 && cy >= 0 && cy < 5) {
            const int index = cx / digitWidth;
            const int column = (cx % digitWidth) / scale;
            // Column 3 is the gap between digits. The shift puts the left column first: row 0 of
            // digit 1 is 2, binary 010, so just its middle column is black.
            if (index < count && column < 3 && ((kDigits[text[index] - '0'][cy] >> (2 - column)) & 1))
                return {16, 128, 128};
        }
        return {235, 128, 128};
    }
    // The remainder of a negative number is negative in C++, so width is added and the remainder
    // taken again. At width 176, pixel 0 of frame 1 gives -4, then 172, and 172 * 8 / 176 picks
    // bar 7.
    const int shifted = ((x - 4 * n) % width + width) % width;
    return kBars[shifted * 8 / width];
}

void RenderFrame(std::vector<std::uint8_t>& frame, const RawFrameLayout& layout, int n)
{
    const int w = layout.width;
    const int h = layout.height;
    std::uint8_t* base = frame.data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Yuv p = PixelAt(x, y, n, w, h);
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            switch (layout.layout) {
            case RawLayout::YUY2: {
                // Each pair keeps the chroma of its left pixel; an odd last pixel pairs with a
                // padding copy of itself.
                std::uint8_t* pair = base + static_cast<std::size_t>(y) * layout.Yuy2RowBytes() + 2 * (x & ~1);
                if ((x & 1) == 0) {
                    pair[0] = p.y;
                    pair[1] = p.u;
                    pair[2] = p.y;
                    pair[3] = p.v;
                } else {
                    pair[2] = p.y;
                }
                break;
            }
            case RawLayout::Y800:
                base[i] = p.y;
                break;
            case RawLayout::YV12:
            case RawLayout::IYUV:
                base[i] = p.y;
                if ((x & 1) == 0 && (y & 1) == 0) {
                    const std::size_t c = static_cast<std::size_t>(y / 2) * layout.ChromaWidth() + x / 2;
                    base[layout.UOffset() + c] = p.u;
                    base[layout.VOffset() + c] = p.v;
                }
                break;
            }
        }
    }
}

// The header (its first bytes name the size) and the frames; false when a write fails.
bool WriteFrames(std::FILE* file, const ToolOptions& options)
{
    std::vector<std::uint8_t> header(static_cast<std::size_t>(options.head), 0);
    char label[64];
    const int labelLength = std::snprintf(label, sizeof label, "vidmo raw %dx%d", options.width, options.height);
    bool written = true;
    // An empty header has no storage to copy into (memcpy to null is undefined even for 0 bytes).
    if (!header.empty()) {
        std::memcpy(header.data(), label, std::min(header.size(), static_cast<std::size_t>(labelLength)));
        written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    }
    const RawFrameLayout frameLayout{options.layout, options.width, options.height};
    std::vector<std::uint8_t> frame(frameLayout.FrameSize());
    for (long long n = 0; written && n < options.frames; ++n) {
        RenderFrame(frame, frameLayout, static_cast<int>(n));
        written = std::fwrite(frame.data(), 1, frame.size(), file) == frame.size();
    }
    return written;
}
} // namespace

int main(int argc, char** argv)
{
    ToolOptions options;
    const tool_arguments::AcceptedOptions accepted{.frames = true, .maxHead = 1 << 30};
    if (const auto exit = ParseOptions(argc, argv, "vidmo-rawgen", kUsage, accepted, options))
        return *exit;
    if (!options.file) {
        std::fprintf(stderr, "vidmo-rawgen: no output file\n%s", kUsage);
        return 2;
    }
    std::FILE* file = std::fopen(options.file, "wb");
    if (!file) {
        std::fprintf(stderr, "vidmo-rawgen: cannot write %s: %s\n", options.file, std::strerror(errno));
        return 1;
    }
    const bool written = WriteFrames(file, options);
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "vidmo-rawgen: writing %s failed: %s\n", options.file, std::strerror(errno));
        return 1;
    }
    return 0;
}

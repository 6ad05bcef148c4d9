// Y4mHeader: the stream header of a YUV4MPEG2 file, which gives its frames' size, rate and layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "simulator/RawFrameLayout.h"

struct Y4mHeader {
    // Bytes the header may take, its line feed included; a longer one is refused.
    static constexpr std::size_t kMaxLength = 1024;
    static constexpr int kMaxSize = 4096;

    int width = 0;
    int height = 0;
    int rateNumerator = 0;
    int rateDenominator = 0;
    char interlace = '?';
    int aspectNumerator = 0;
    int aspectDenominator = 0;
    RawLayout layout = RawLayout::IYUV;
    std::size_t length = 0; // bytes of the header line, its line feed included

    // Reads the header from the first bytes of a file. Empty on success; otherwise a sentence
    // naming what is missing or not supported.
    std::string Parse(std::string_view bytes);
    // 100 ns units per frame, rounded.
    std::int64_t FrameDuration() const;
    // The rate rounded to whole frames per second, kept within low..high.
    int RoundedRate(int low, int high) const;
};

// Skips one frame header ("FRAME", any parameters, a line feed) at the start of bytes; the
// bytes it takes, or 0 when bytes do not start with a whole frame header of at most 1024 bytes.
std::size_t Y4mFrameHeaderLength(std::string_view bytes);

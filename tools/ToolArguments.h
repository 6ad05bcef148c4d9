// Parsing of the command-line values both simulator feeding tools take.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "simulator/RawFrameLayout.h"

namespace tool_arguments {

// The value that follows the option at argv[i], moving i on to it; false when the option is last.
inline bool TakeValue(int argc, char** argv, int& i, std::string_view& value)
{
    if (i + 1 >= argc)
        return false;
    value = argv[++i];
    return true;
}

// A whole decimal integer in [low, high]; anything else (empty, trailing text, overflow) is refused.
inline bool ParseInt(std::string_view text, long long low, long long high, long long& value)
{
    if (text.empty())
        return false;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(copy.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// "WxH" (or "WXH"), each side 1 to 16384.
inline bool ParseSize(std::string_view text, int& width, int& height)
{
    const auto x = text.find_first_of("xX");
    long long w = 0;
    long long h = 0;
    if (x == std::string_view::npos || !ParseInt(text.substr(0, x), 1, 16384, w) ||
        !ParseInt(text.substr(x + 1), 1, 16384, h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// One of the four raw layouts the simulator reads, named exactly.
inline bool ParseFourCC(std::string_view text, RawLayout& layout)
{
    if (text != "YV12" && text != "IYUV" && text != "Y800" && text != "YUY2")
        return false;
    layout = LayoutFromFourCC(text);
    return true;
}

} // namespace tool_arguments

// Parsing of the command-line values both simulator feeding tools take.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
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

// Everything either tool is told on its command line; each reads the fields of the options it takes.
struct ToolOptions {
    RawLayout layout = RawLayout::YV12;
    int width = 176;
    int height = 144;
    long long head = 0;         // bytes before the first frame
    long long frames = 30;      // frames to write (--frames)
    long long fps = 15;         // frames per second to send (--fps)
    long long port = 0;         // the port to send to (--port); 0 when none was given
    bool loop = false;          // send the file again and again (--loop)
    const char* file = nullptr; // the one file named
};

// Which options beyond --fourcc, --size and --head a tool takes, and the largest header.
struct AcceptedOptions {
    bool frames = false;
    bool fps = false;
    bool port = false;
    bool loop = false;
    long long maxHead = 0;
};

// Reads the command line into options. For --help prints the usage and gives 0; for a bad or
// unknown argument, or an option the tool does not take, prints "TOOL: bad argument" and the
// usage and gives 2; otherwise gives nothing, and the tool runs.
inline std::optional<int> ParseOptions(int argc, char** argv, const char* tool, const char* usage,
                                       const AcceptedOptions& accepted, ToolOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string_view v;
        bool ok = true;
        if (arg == "--fourcc")
            ok = TakeValue(argc, argv, i, v) && ParseFourCC(v, options.layout);
        else if (arg == "--size")
            ok = TakeValue(argc, argv, i, v) && ParseSize(v, options.width, options.height);
        else if (arg == "--head")
            ok = TakeValue(argc, argv, i, v) && ParseInt(v, 0, accepted.maxHead, options.head);
        else if (arg == "--frames" && accepted.frames)
            ok = TakeValue(argc, argv, i, v) && ParseInt(v, 1, 1000000, options.frames);
        else if (arg == "--fps" && accepted.fps)
            ok = TakeValue(argc, argv, i, v) && ParseInt(v, 1, 1000, options.fps);
        else if (arg == "--port" && accepted.port)
            ok = TakeValue(argc, argv, i, v) && ParseInt(v, 1, 65535, options.port);
        else if (arg == "--loop" && accepted.loop)
            options.loop = true;
        else if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && !options.file)
            options.file = argv[i];
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "%s: bad argument '%s'\n%s", tool, argv[i], usage);
            return 2;
        }
    }
    return std::nullopt;
}

} // namespace tool_arguments

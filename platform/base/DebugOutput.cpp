// Debug output to standard error, or to the sink a test installed.
#include "platform/base/DebugOutput.h"

#include <cstdio>
#include <cwchar>
#include <mutex>
#include <utility>

namespace {
std::mutex g_lock;
debug_output::Sink g_sink;

std::string ToUtf8(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text) {
        const auto c = static_cast<char32_t>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
} // namespace

void OutputDebugString(std::string_view utf8)
{
    std::lock_guard guard(g_lock);
    if (g_sink) {
        g_sink(std::string(utf8));
        return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

void OutputDebugString(const wchar_t* text)
{
    if (text)
        OutputDebugString(std::string_view(ToUtf8(text)));
}

namespace debug_output {
ScopedCapture::ScopedCapture(Sink sink)
{
    std::lock_guard guard(g_lock);
    m_previous = std::exchange(g_sink, std::move(sink));
}

ScopedCapture::~ScopedCapture()
{
    std::lock_guard guard(g_lock);
    g_sink = std::move(m_previous);
}
} // namespace debug_output

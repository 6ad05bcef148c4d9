// Debug output to standard error through a queue that never blocks, or to the sink a test installed.
#include "platform/base/DebugOutput.h"

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <unistd.h>
#include <utility>

#include "platform/base/DebugLineWriter.h"
#include "platform/base/Mutex.h"

namespace {
Mutex g_lock;
debug_output::Sink g_sink GUARDED_BY(g_lock);
// Set once the process is ending, while its reader keeps up: each line is flushed as it is
// written, so lines of the last destructors are not lost.
std::atomic<bool> g_flushEachLine{false};

void FlushAtExit() { g_flushEachLine = debug_output::Flush(); }

DebugLineWriter& StandardError()
{
    // Made on first use and deliberately never destroyed: its thread may still wait on a reader
    // that stopped reading when the process ends, and must not outlive its object.
    static DebugLineWriter* const writer = [] {
        auto* made = new DebugLineWriter(STDERR_FILENO);
        std::atexit(FlushAtExit);
        return made;
    }();
    return *writer;
}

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
    {
        MutexLock guard(g_lock);
        if (g_sink) {
            g_sink(std::string(utf8));
            return;
        }
    }
    StandardError().Write(utf8);
    if (g_flushEachLine && !StandardError().Flush())
        g_flushEachLine = false;
}

void OutputDebugString(const wchar_t* text)
{
    if (text)
        OutputDebugString(std::string_view(ToUtf8(text)));
}

namespace debug_output {
bool Flush() { return StandardError().Flush(); }

Sink SwapSink(Sink value)
{
    MutexLock guard(g_lock);
    return std::exchange(g_sink, std::move(value));
}
} // namespace debug_output

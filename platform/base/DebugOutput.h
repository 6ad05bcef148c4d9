// The debug output stream: one line per event, standard error unless a test captures it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Writes text (ending in a line feed, as every caller's text does) to the stream. Thread-safe.
void OutputDebugString(const wchar_t* text);
void OutputDebugString(std::string_view utf8);

namespace debug_output {
using Sink = std::function<void(const std::string& utf8)>;

// Sends every piece of debug output to sink while the object lives, instead of standard error.
class ScopedCapture {
public:
    explicit ScopedCapture(Sink sink);
    ~ScopedCapture();
    ScopedCapture(const ScopedCapture&) = delete;
    ScopedCapture& operator=(const ScopedCapture&) = delete;

private:
    Sink m_previous;
};
} // namespace debug_output

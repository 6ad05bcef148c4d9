// The debug output stream: one line per event, standard error unless a test captures it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/base/ScopedOverride.h"

// Writes text (ending in a line feed, as every caller's text does) to the stream. Thread-safe,
// and never waits on the reader of standard error: when it falls behind, lines are dropped
// whole and a later line "N debug lines dropped" says how many.
void OutputDebugString(const wchar_t* text);
void OutputDebugString(std::string_view utf8);

namespace debug_output {
using Sink = std::function<void(const std::string& utf8)>;

// Waits until the lines written so far reached standard error, giving up once its reader took
// nothing for a quarter of a second; true when everything went out. Runs at exit too.
bool Flush();

// Puts a value in the seam and returns the one it replaced.
Sink SwapSink(Sink value);
// Sends every piece of debug output to sink while the object lives, instead of standard error.
using ScopedCapture = ScopedOverride<Sink, &SwapSink>;
} // namespace debug_output

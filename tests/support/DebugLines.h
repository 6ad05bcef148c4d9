// Records the debug lines written while it lives, from any thread, in the order they came.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/DebugOutput.h"

namespace test_env {
class DebugLines {
public:
    std::vector<std::string> Lines() const;
    // Every line so far, run together.
    std::string All() const;
    // The lines written since the last Take, run together.
    std::string Take();
    // Waits (off the UI thread) until count lines have come or timeout has passed; whether they came.
    bool WaitForCount(std::size_t count, std::chrono::milliseconds timeout);

private:
    void Add(const std::string& line);

    mutable std::mutex m_lock;
    std::condition_variable m_lineCame;
    std::vector<std::string> m_lines;
    std::size_t m_taken = 0;
    debug_output::ScopedCapture m_capture{[this](const std::string& line) { Add(line); }};
};
} // namespace test_env

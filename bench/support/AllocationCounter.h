// The heap allocations a benchmark's hot loop makes, reported per frame.
#pragma once

#include <cstdint>

namespace benchmark {
class State;
} // namespace benchmark

namespace allocation_counter {
// Allocations made by every thread since the program started: each form of operator new and
// new[] (plain, sized, aligned, nothrow) and, outside sanitizer builds, malloc, calloc, realloc
// and the aligned C allocators, so that what a library allocates on its own counts too.
std::uint64_t Count();

// The allocations made between construction and Stop (or Report, whichever comes first).
class Window {
public:
    Window();
    void Stop();
    std::uint64_t Allocations() const;
    // Sets the benchmark's "allocs_per_frame" counter: the window's allocations over frames.
    void Report(benchmark::State& state, double frames);
    // The same with one frame an iteration.
    void Report(benchmark::State& state);

private:
    std::uint64_t m_start;
    std::uint64_t m_stop = 0;
    bool m_stopped = false;
};
} // namespace allocation_counter

// The heap allocations a benchmark's hot loop makes, reported per frame: by the whole process,
// by the streaming threads alone, and by the thread that measures.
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
// Allocations made by the calling thread since it started.
std::uint64_t ThisThreadCount();

// From the calling thread (a streaming thread reached through a callback, or a benchmark's own
// loop standing in for one): its allocations from now on also count as a streaming thread's,
// until it ends or calls this with false.
void CountThisThreadAsStreaming(bool streaming = true);
// Allocations made by threads while they counted as streaming threads.
std::uint64_t StreamingCount();

// The allocations made between construction and Stop (or Report, whichever comes first).
// Construct, stop and report on one thread: that thread's own allocations are counted apart.
class Window {
public:
    Window();
    void Stop();
    // Every thread's.
    std::uint64_t Allocations() const;
    // Those of the threads counted as streaming threads.
    std::uint64_t StreamingAllocations() const;
    // Those of the thread that made the window.
    std::uint64_t OwnThreadAllocations() const;
    // Sets the benchmark's "allocs_per_frame" counter: the window's allocations over frames,
    // and once any thread has counted as a streaming thread, "streaming_allocs_per_frame".
    void Report(benchmark::State& state, double frames);
    // The same with one frame per iteration.
    void Report(benchmark::State& state);

private:
    struct Counts {
        std::uint64_t all = 0;
        std::uint64_t streaming = 0;
        std::uint64_t ownThread = 0;
    };
    static Counts Now();
    Counts Elapsed() const;
    Counts m_start;
    Counts m_stop;
    bool m_stopped = false;
};
} // namespace allocation_counter

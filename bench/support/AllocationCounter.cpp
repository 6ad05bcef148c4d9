// One allocation count for every benchmark: the global operator new and delete forms replaced,
// and malloc's family counted on its way to the C library's allocator.
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VIDMO_BENCH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang tells of its sanitizers through __has_feature, where GCC defines the macros tested above.
#define VIDMO_BENCH_SANITIZED 1
#endif
#endif

namespace {
// Constant-initialized, so the counters are already valid for allocations made before any dynamic
// initializer runs.
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_streamingAllocations{0};
// Set once some thread has counted as streaming and never cleared, so later reports in the same
// process carry the streaming counter too, even at zero.
std::atomic<bool> g_anyStreamingThread{false};
// Thread-locals of the executable itself, in the static TLS block: reaching them allocates nothing.
__attribute__((tls_model("initial-exec"))) thread_local std::uint64_t t_allocations = 0;
__attribute__((tls_model("initial-exec"))) thread_local bool t_streaming = false;

// Each counting entry point comes through here once per request. It must not allocate, or it would
// call itself without end. Relaxed order is enough because the counters are plain totals that
// publish no other data.
void Counted()
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
    if (t_streaming)
        g_streamingAllocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// A sanitizer owns malloc and its family, so only operator new is counted there; elsewhere the C
// library's own entry points do the work, which keeps every block freeable by plain free.
#ifdef VIDMO_BENCH_SANITIZED
namespace {
// Here malloc belongs to the sanitizer and does not count, so New's own call to Counted is the
// only one.
void* RawAlloc(std::size_t bytes) { return std::malloc(bytes); }
void* RawAlignedAlloc(std::size_t alignment, std::size_t bytes)
{
    void* p = nullptr;
    return posix_memalign(&p, alignment, bytes) == 0 ? p : nullptr;
}
} // namespace
#else
extern "C" {
void* __libc_malloc(std::size_t bytes);
void* __libc_calloc(std::size_t count, std::size_t bytes);
void* __libc_realloc(void* p, std::size_t bytes);
void* __libc_memalign(std::size_t alignment, std::size_t bytes);
}

namespace {
// Goes past the malloc defined below; calling that one would count each operator new twice.
void* RawAlloc(std::size_t bytes) { return __libc_malloc(bytes); }
void* RawAlignedAlloc(std::size_t alignment, std::size_t bytes) { return __libc_memalign(alignment, bytes); }
bool IsValidAlignment(std::size_t alignment)
{
    // With 8-byte pointers 8, 16 and 32 pass; 4 is too small, and 24 fails because 24 & 23 is 16.
    return alignment >= sizeof(void*) && (alignment & (alignment - 1)) == 0;
}
} // namespace

extern "C" {
// Defined in the executable, this takes the place of the C library's malloc for dynamically linked
// libraries as well, which is how their allocations get counted.
void* malloc(std::size_t bytes) noexcept
{
    Counted();
    return __libc_malloc(bytes);
}
void* calloc(std::size_t count, std::size_t bytes) noexcept
{
    Counted();
    return __libc_calloc(count, bytes);
}
// A realloc that frees (size 0) allocates nothing; any other may move the block.
void* realloc(void* p, std::size_t bytes) noexcept
{
    // Counted even when the block stays where it is, so the figure is of requests, not of moves.
    if (bytes != 0)
        Counted();
    return __libc_realloc(p, bytes);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t bytes) noexcept
{
    // A refused alignment returns before anything is counted, and the caller's pointer stays
    // untouched, as it does when memory runs out.
    if (!IsValidAlignment(alignment))
        return EINVAL;
    Counted();
    void* p = __libc_memalign(alignment, bytes);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
void* aligned_alloc(std::size_t alignment, std::size_t bytes) noexcept
{
    Counted();
    return __libc_memalign(alignment, bytes);
}
void* memalign(std::size_t alignment, std::size_t bytes) noexcept
{
    Counted();
    return __libc_memalign(alignment, bytes);
}
}
#endif

namespace {
void* New(std::size_t bytes)
{
    Counted();
    // A request for zero bytes becomes one byte, because malloc(0) may return null while operator
    // new must return a distinct pointer.
    if (void* p = RawAlloc(bytes == 0 ? 1 : bytes))
        return p;
    throw std::bad_alloc();
}
void* NewAligned(std::size_t bytes, std::align_val_t alignment)
{
    Counted();
    const auto align = static_cast<std::size_t>(alignment);
    // posix_memalign refuses alignments below a pointer's size, so a request for 4 is raised to 8
    // on a 64-bit build. A larger alignment passes through unchanged.
    if (void* p = RawAlignedAlloc(align < sizeof(void*) ? sizeof(void*) : align, bytes == 0 ? 1 : bytes))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t bytes) { return New(bytes); }
void* operator new[](std::size_t bytes) { return New(bytes); }
void* operator new(std::size_t bytes, std::align_val_t alignment) { return NewAligned(bytes, alignment); }
void* operator new[](std::size_t bytes, std::align_val_t alignment) { return NewAligned(bytes, alignment); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    // The throwing path does the work and the count; the exception must end here, since leaving a
    // noexcept function would terminate the program.
    try {
        return New(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return NewAligned(bytes, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new(bytes, alignment, tag);
}

// Every form of delete can end in free, since both raw allocators hand out blocks of the malloc
// family, aligned ones included. Frees are not counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace allocation_counter {

std::uint64_t Count() { return g_allocations.load(std::memory_order_relaxed); }

std::uint64_t ThisThreadCount() { return t_allocations; }

void CountThisThreadAsStreaming(bool streaming)
{
    // Touches the calling thread's flag alone; allocations it made earlier are not moved to the
    // streaming total.
    t_streaming = streaming;
    if (streaming)
        g_anyStreamingThread.store(true, std::memory_order_relaxed);
}

std::uint64_t StreamingCount() { return g_streamingAllocations.load(std::memory_order_relaxed); }

// The three counts are read one after another, not as one snapshot, so another thread's allocation
// can land between two reads.
Window::Counts Window::Now() { return Counts{Count(), StreamingCount(), ThisThreadCount()}; }

Window::Window() : m_start(Now()) {}

void Window::Stop()
{
    // Only the first call takes the end counts, so a Report after an explicit Stop still measures
    // up to that Stop.
    if (!m_stopped) {
        m_stop = Now();
        m_stopped = true;
    }
}

Window::Counts Window::Elapsed() const
{
    // A window still open is measured up to now. The own-thread difference means something only on
    // the constructing thread; elsewhere it would subtract one thread's count from another's, and
    // could wrap round.
    const Counts end = m_stopped ? m_stop : Now();
    return Counts{end.all - m_start.all, end.streaming - m_start.streaming, end.ownThread - m_start.ownThread};
}

std::uint64_t Window::Allocations() const { return Elapsed().all; }
std::uint64_t Window::StreamingAllocations() const { return Elapsed().streaming; }
std::uint64_t Window::OwnThreadAllocations() const { return Elapsed().ownThread; }

void Window::Report(benchmark::State& state, double frames)
{
    // Stopped first because adding counters to the state's map below can itself allocate.
    Stop();
    const auto perFrame = [frames](std::uint64_t count) {
        // 300 allocations over 100 frames give 3.0; with no frames the result is 0 rather than a
        // division by zero.
        return frames > 0 ? static_cast<double>(count) / frames : 0.0;
    };
    const Counts counts = Elapsed();
    state.counters["allocs_per_frame"] = perFrame(counts.all);
    if (g_anyStreamingThread.load(std::memory_order_relaxed))
        state.counters["streaming_allocs_per_frame"] = perFrame(counts.streaming);
}

// Meant for after the loop, when the iteration count covers the whole run.
void Window::Report(benchmark::State& state) { Report(state, static_cast<double>(state.iterations())); }

} // namespace allocation_counter

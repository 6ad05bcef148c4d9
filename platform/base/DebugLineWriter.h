// DebugLineWriter: whole lines to a descriptor through a bounded queue and a writer thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/base/Mutex.h"

// Write never waits on the descriptor: a reader that stops reading (a full pipe) or goes away
// only costs lines. A line that does not fit the queue is dropped whole and counted; once
// there is room again a line "N debug lines dropped" takes its place in the stream.
// The queue is a ring of fixed size made once, so a write allocates nothing.
class DebugLineWriter {
public:
    static constexpr std::size_t kDefaultCapacity = 64 * 1024;
    // How long Flush waits for the reader to take something before it gives up.
    static constexpr std::chrono::milliseconds kStallLimit{250};

    // fd is borrowed: it stays open for the writer's life (standard error, a test's pipe).
    explicit DebugLineWriter(int fd, std::size_t capacity = kDefaultCapacity);
    // Flushes as Flush does, then ends the thread.
    ~DebugLineWriter();
    DebugLineWriter(const DebugLineWriter&) = delete;
    DebugLineWriter& operator=(const DebugLineWriter&) = delete;

    // Queues line (it ends in a line feed) or drops it when the queue has no room. Any thread.
    void Write(std::string_view line) EXCLUDES(m_lock);
    // Waits until the queue is written out, or the reader took nothing for kStallLimit; true
    // when everything was written.
    bool Flush() EXCLUDES(m_lock);

private:
    void Run();
    // Appends bytes to the ring; the caller checked the room.
    void Append(std::string_view bytes) REQUIRES(m_lock);
    // Puts the "N debug lines dropped" line in when there is room for it.
    void TellDropped() REQUIRES(m_lock);
    // Copies up to the last whole line that fits out (at most the chunk).
    std::size_t TakeChunk(char* chunk, std::size_t capacity) REQUIRES(m_lock);
    void WriteOut(const char* bytes, std::size_t length);

    const int m_fd;
    const std::size_t m_capacity;
    std::unique_ptr<char[]> m_ring;
    std::unique_ptr<char[]> m_chunk;
    int m_wake = -1; // eventfd that ends the thread's wait for the descriptor

    Mutex m_lock;
    ConditionVariable m_queued;                    // something to write, or the end
    ConditionVariable m_written;                   // a chunk went out (or was given up)
    std::size_t m_head GUARDED_BY(m_lock) = 0;     // first queued byte
    std::size_t m_size GUARDED_BY(m_lock) = 0;     // queued bytes
    std::size_t m_inFlight GUARDED_BY(m_lock) = 0; // taken out, being written
    std::size_t m_dropped GUARDED_BY(m_lock) = 0;
    std::uint64_t m_progress GUARDED_BY(m_lock) = 0; // chunks written so far
    bool m_ending GUARDED_BY(m_lock) = false;
    std::thread m_thread;
};

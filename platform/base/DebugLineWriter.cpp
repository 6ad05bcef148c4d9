// The bounded debug line queue and the thread that writes it out.
#include "platform/base/DebugLineWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace {
// A pipe takes a write of up to PIPE_BUF bytes whole once poll says it has room, so the
// thread never sits in write() on a pipe nobody reads.
constexpr std::size_t kChunk = PIPE_BUF;
} // namespace

DebugLineWriter::DebugLineWriter(int fd, std::size_t capacity)
    : m_fd(fd), m_capacity(std::max<std::size_t>(capacity, 64)), m_ring(std::make_unique<char[]>(m_capacity)),
      m_chunk(std::make_unique<char[]>(kChunk)), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread: lines fill the queue and are counted as dropped, the caller never waits.
    }
}

DebugLineWriter::~DebugLineWriter()
{
    Flush();
    {
        MutexLock guard(m_lock);
        m_ending = true;
    }
    m_queued.notify_all();
    if (m_wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_wake >= 0)
        ::close(m_wake);
}

void DebugLineWriter::Write(std::string_view line)
{
    {
        MutexLock guard(m_lock);
        TellDropped();
        // After a gap the told count must come first, so a line waits behind it.
        if (m_dropped > 0 || line.size() > m_capacity - m_size) {
            ++m_dropped;
            return;
        }
        Append(line);
    }
    m_queued.notify_one();
}

bool DebugLineWriter::Flush()
{
    MutexLock guard(m_lock);
    std::uint64_t seen = m_progress;
    auto deadline = std::chrono::steady_clock::now() + kStallLimit;
    while (m_size > 0 || m_inFlight > 0) {
        if (!m_thread.joinable())
            return false;
        m_written.wait_until(guard, deadline);
        if (m_progress != seen) {
            seen = m_progress;
            deadline = std::chrono::steady_clock::now() + kStallLimit;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
    return true;
}

void DebugLineWriter::Append(std::string_view bytes)
{
    std::size_t tail = (m_head + m_size) % m_capacity;
    const std::size_t first = std::min(bytes.size(), m_capacity - tail);
    std::memcpy(m_ring.get() + tail, bytes.data(), first);
    std::memcpy(m_ring.get(), bytes.data() + first, bytes.size() - first);
    m_size += bytes.size();
}

void DebugLineWriter::TellDropped()
{
    if (m_dropped == 0)
        return;
    char notice[64];
    const int length = std::snprintf(notice, sizeof notice, "%zu debug lines dropped\n", m_dropped);
    if (length <= 0 || static_cast<std::size_t>(length) > m_capacity - m_size)
        return;
    Append(std::string_view(notice, static_cast<std::size_t>(length)));
    m_dropped = 0;
}

std::size_t DebugLineWriter::TakeChunk(char* chunk, std::size_t capacity)
{
    std::size_t length = std::min(m_size, capacity);
    const std::size_t first = std::min(length, m_capacity - m_head);
    std::memcpy(chunk, m_ring.get() + m_head, first);
    std::memcpy(chunk + first, m_ring.get(), length - first);
    if (length < m_size) {
        // Whole lines only, unless one line is longer than a chunk.
        const auto* end = static_cast<const char*>(::memrchr(chunk, '\n', length));
        if (end)
            length = static_cast<std::size_t>(end - chunk) + 1;
    }
    m_head = (m_head + length) % m_capacity;
    m_size -= length;
    return length;
}

void DebugLineWriter::WriteOut(const char* bytes, std::size_t length)
{
    while (length > 0) {
        pollfd waits[2] = {{m_fd, POLLOUT, 0}, {m_wake, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents != 0)
            return; // ending: what is left goes unwritten
        if (waits[0].revents & (POLLERR | POLLNVAL))
            return; // the reader went away or the descriptor was closed: the lines are lost
        if (!(waits[0].revents & POLLOUT))
            continue;
        const ssize_t n = ::write(m_fd, bytes, length);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return;
        }
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

void DebugLineWriter::Run()
{
    // A reader that went away answers EPIPE here rather than ending the process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    MutexLock guard(m_lock);
    for (;;) {
        m_queued.wait(guard, [this]() REQUIRES(m_lock) { return m_size > 0 || m_ending; });
        if (m_ending)
            return;
        const std::size_t taken = TakeChunk(m_chunk.get(), kChunk);
        m_inFlight = taken;
        guard.unlock();
        WriteOut(m_chunk.get(), taken);
        guard.lock();
        m_inFlight = 0;
        ++m_progress;
        TellDropped();
        m_written.notify_all();
    }
}

// The bounded frame queue between the grabber's sinks and their worker threads.
#include "liveview/FrameQueue.h"

#include <algorithm>
#include <cstring>

// Passes frames from one producer to one worker by moving slot indices, not buffers. An index is
// in the free list, in the ring, or held by the one thread that took it, so frame bytes are copied
// and read outside the lock. Push fills a free slot and queues it, Take removes the oldest, and
// Release makes it free again. After Close, Take still hands out what is queued before it returns
// null.
FrameQueue::FrameQueue(std::size_t slots, std::size_t frameBytes) : m_frames(slots)
{
    MutexLock lock(m_lock);
    m_queued.resize(slots);
    for (std::size_t i = 0; i < slots; ++i) {
        m_frames[i].bytes.resize(frameBytes);
        m_free.push_back(i);
    }
}

bool FrameQueue::Push(const std::uint8_t* bytes, std::size_t count, double time)
{
    std::size_t slot = 0;
    {
        MutexLock lock(m_lock);
        if (m_closed)
            return false;
        if (m_free.empty()) {
            ++m_dropped;
            return false;
        }
        slot = m_free.back();
        m_free.pop_back();
    }
    // The slot is neither free nor queued: only this thread touches it now.
    Frame& frame = m_frames[slot];
    std::memcpy(frame.bytes.data(), bytes, std::min(count, frame.bytes.size()));
    frame.time = time;
    {
        MutexLock lock(m_lock);
        // The ring has a place for each slot, so it cannot overflow. With 3 slots, head 2 and
        // count 1, the index goes to (2 + 1) % 3 = 0.
        m_queued[(m_head + m_count) % m_queued.size()] = slot;
        ++m_count;
    }
    m_ready.notify_one();
    return true;
}

FrameQueue::Frame* FrameQueue::Take()
{
    MutexLock lock(m_lock);
    m_ready.wait(lock, [this]() REQUIRES(m_lock) { return m_count > 0 || m_closed; });
    if (m_count == 0)
        return nullptr;
    const std::size_t slot = m_queued[m_head];
    m_head = (m_head + 1) % m_queued.size();
    --m_count;
    return &m_frames[slot];
}

void FrameQueue::Release(Frame* frame)
{
    // The index comes from the pointer's position in m_frames, so frame must be one that Take
    // returned.
    const auto slot = static_cast<std::size_t>(frame - m_frames.data());
    MutexLock lock(m_lock);
    m_free.push_back(slot);
}

void FrameQueue::Close()
{
    {
        MutexLock lock(m_lock);
        m_closed = true;
    }
    m_ready.notify_all();
}

std::uint64_t FrameQueue::Dropped() const
{
    MutexLock lock(m_lock);
    return m_dropped;
}

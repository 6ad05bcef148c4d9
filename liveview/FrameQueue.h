// A bounded queue of whole frames from a streaming thread to one worker thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Mutex.h"

// Every slot is allocated when the queue is made, so a push copies and never allocates; a push
// into a full queue drops the frame and counts it, so the streaming thread never waits.
class FrameQueue {
public:
    // A frame as the worker takes it: the bytes and the sample's time in seconds.
    struct Frame {
        std::vector<std::uint8_t> bytes;
        double time = 0.0;
    };

    FrameQueue(std::size_t slots, std::size_t frameBytes);

    // Streaming thread: copies count bytes (at most the frame size) into a free slot; false
    // when every slot is taken (the frame is dropped and counted) or the queue is closed.
    bool Push(const std::uint8_t* bytes, std::size_t count, double time);
    // Worker: waits for the oldest frame; null once the queue is closed and empty.
    // The frame stays the worker's until Release.
    Frame* Take();
    void Release(Frame* frame);
    // Ends the waits; pushes after it are dropped without being counted.
    void Close();

    std::uint64_t Dropped() const;

private:
    mutable Mutex m_lock;
    ConditionVariable m_ready;
    std::vector<Frame> m_frames;
    std::vector<std::size_t> m_free GUARDED_BY(m_lock);
    std::vector<std::size_t> m_queued GUARDED_BY(m_lock); // ring of slot indices, oldest at m_head
    std::size_t m_head GUARDED_BY(m_lock) = 0;
    std::size_t m_count GUARDED_BY(m_lock) = 0;
    bool m_closed GUARDED_BY(m_lock) = false;
    std::uint64_t m_dropped GUARDED_BY(m_lock) = 0;
};

// When a renderer shows each sample: at its start time on the graph clock.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/base/Mutex.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/GraphInterfaces.h"

// The streaming thread waits here until a sample's time comes; a stop or flush ends the wait
// at once. While paused the first sample is shown (so the picture appears) and the next ones
// wait for the run. A sample with no time, or one already late, is shown at once.
// A sample is never due more than a frame period after the one before, which was shown at its
// time: one due more than two frame periods from now cannot be a frame the clock reaches in
// time, but a jump in the source's time line (a device clock glitch). It is shown at once and
// the schedule re-based on it, so the stream goes on at its pace from there rather than
// freezing until the clock catches up.
class PresentationScheduler {
public:
    enum class Decision { Present, Drop };

    // Streaming thread. start: the sample's start in stream time, or null when it has none;
    // stop: its end, when known (its length is the frame period).
    Decision WaitForTime(const REFERENCE_TIME* start, const REFERENCE_TIME* stop = nullptr) EXCLUDES(m_lock);

    // State changes, from the filter (any thread).
    void Pause() EXCLUDES(m_lock);
    // clock: the graph's clock (null: no clock, every sample at once); runStart: the clock
    // time of stream time 0.
    void Run(IReferenceClock* clock, REFERENCE_TIME runStart) EXCLUDES(m_lock);
    void Stop() EXCLUDES(m_lock);
    void BeginFlush() EXCLUDES(m_lock);
    void EndFlush() EXCLUDES(m_lock);

    // Samples presented more than a frame period after their time, so far.
    std::uint64_t LateSamples() const { return m_late.load(); }

private:
    enum class State { Stopped, Paused, Running };

    // The stream's frame period as this sample and the one before tell it.
    REFERENCE_TIME FramePeriod(REFERENCE_TIME start, const REFERENCE_TIME* stop) const REQUIRES(m_lock);

    Mutex m_lock;
    ConditionVariable m_changed;
    State m_state GUARDED_BY(m_lock) = State::Stopped;
    bool m_flushing GUARDED_BY(m_lock) = false;
    bool m_prerolled GUARDED_BY(m_lock) = false;
    ComPtr<IReferenceClock> m_clock GUARDED_BY(m_lock);
    REFERENCE_TIME m_runStart GUARDED_BY(m_lock) = 0;
    bool m_hasLastStart GUARDED_BY(m_lock) = false;
    REFERENCE_TIME m_lastStart GUARDED_BY(m_lock) = 0;
    std::atomic<std::uint64_t> m_late{0};
};

// Waiting for each sample's presentation time, interruptible by stop and flush.
#include "platform/media/render/PresentationScheduler.h"

#include <algorithm>
#include <chrono>

namespace {
// The longest single wait: a clock that jumps is looked at again at least this often.
constexpr REFERENCE_TIME kMaxWait = 10'000'000; // 1 s in 100 ns units
// Frame periods are taken between these: no source here is slower than 1 frame per second, and
// a length under a millisecond is a sample without a real stop time.
constexpr REFERENCE_TIME kMinPeriod = 10'000;
constexpr REFERENCE_TIME kMaxPeriod = 10'000'000;
} // namespace

REFERENCE_TIME PresentationScheduler::FramePeriod(REFERENCE_TIME start, const REFERENCE_TIME* stop) const
{
    REFERENCE_TIME period = kMaxPeriod;
    if (stop && *stop - start >= kMinPeriod)
        period = *stop - start;
    else if (m_hasLastStart && start - m_lastStart >= kMinPeriod)
        period = start - m_lastStart;
    return std::clamp(period, kMinPeriod, kMaxPeriod);
}

PresentationScheduler::Decision PresentationScheduler::WaitForTime(const REFERENCE_TIME* start,
                                                                   const REFERENCE_TIME* stop)
{
    MutexLock lock(m_lock);
    REFERENCE_TIME period = kMaxPeriod;
    if (start) {
        period = FramePeriod(*start, stop);
        m_hasLastStart = true;
        m_lastStart = *start;
    }
    for (;;) {
        if (m_state == State::Stopped || m_flushing)
            return Decision::Drop;
        if (m_state == State::Paused) {
            if (!m_prerolled) {
                m_prerolled = true;
                return Decision::Present;
            }
            m_changed.wait(lock);
            continue;
        }
        if (!start || !m_clock)
            return Decision::Present;
        REFERENCE_TIME now = 0;
        if (FAILED(m_clock->GetTime(&now)))
            return Decision::Present;
        const REFERENCE_TIME due = m_runStart + *start;
        if (now >= due) {
            if (now - due > period)
                m_late.fetch_add(1);
            return Decision::Present;
        }
        if (due - now > 2 * period) {
            // The time line jumped ahead: this sample is due now, and the next ones after it.
            m_runStart = now - *start;
            return Decision::Present;
        }
        const REFERENCE_TIME wait = std::min(due - now, kMaxWait);
        m_changed.wait_for(lock, std::chrono::microseconds(wait / 10 + 1));
    }
}

void PresentationScheduler::Pause()
{
    MutexLock lock(m_lock);
    if (m_state == State::Stopped)
        m_prerolled = false;
    m_state = State::Paused;
    m_changed.notify_all();
}

void PresentationScheduler::Run(IReferenceClock* clock, REFERENCE_TIME runStart)
{
    MutexLock lock(m_lock);
    m_clock = ComPtr<IReferenceClock>(clock);
    m_runStart = runStart;
    m_hasLastStart = false;
    m_state = State::Running;
    m_changed.notify_all();
}

void PresentationScheduler::Stop()
{
    MutexLock lock(m_lock);
    m_state = State::Stopped;
    m_clock = nullptr;
    m_prerolled = false;
    m_hasLastStart = false;
    m_changed.notify_all();
}

void PresentationScheduler::BeginFlush()
{
    MutexLock lock(m_lock);
    m_flushing = true;
    m_prerolled = false;
    m_hasLastStart = false;
    m_changed.notify_all();
}

void PresentationScheduler::EndFlush()
{
    MutexLock lock(m_lock);
    m_flushing = false;
    m_changed.notify_all();
}

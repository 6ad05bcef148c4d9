// Waiting for each sample's presentation time, interruptible by stop and flush.
#include "platform/media/render/PresentationScheduler.h"

#include <algorithm>
#include <chrono>

namespace {
// The longest single wait: a clock that jumps is looked at again at least this often.
constexpr REFERENCE_TIME kMaxWait = 10'000'000; // 1 s in 100 ns units
} // namespace

PresentationScheduler::Decision PresentationScheduler::WaitForTime(const REFERENCE_TIME* start)
{
    std::unique_lock lock(m_lock);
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
        if (now >= due)
            return Decision::Present;
        const REFERENCE_TIME wait = std::min(due - now, kMaxWait);
        m_changed.wait_for(lock, std::chrono::microseconds(wait / 10 + 1));
    }
}

void PresentationScheduler::Pause()
{
    std::lock_guard lock(m_lock);
    if (m_state == State::Stopped)
        m_prerolled = false;
    m_state = State::Paused;
    m_changed.notify_all();
}

void PresentationScheduler::Run(IReferenceClock* clock, REFERENCE_TIME runStart)
{
    std::lock_guard lock(m_lock);
    m_clock = ComPtr<IReferenceClock>(clock);
    m_runStart = runStart;
    m_state = State::Running;
    m_changed.notify_all();
}

void PresentationScheduler::Stop()
{
    std::lock_guard lock(m_lock);
    m_state = State::Stopped;
    m_clock = nullptr;
    m_prerolled = false;
    m_changed.notify_all();
}

void PresentationScheduler::BeginFlush()
{
    std::lock_guard lock(m_lock);
    m_flushing = true;
    m_prerolled = false;
    m_changed.notify_all();
}

void PresentationScheduler::EndFlush()
{
    std::lock_guard lock(m_lock);
    m_flushing = false;
    m_changed.notify_all();
}

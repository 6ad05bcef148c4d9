// Tests of when samples are presented: on time, at once when late or untimed, never after stop.
#include "platform/media/render/PresentationScheduler.h"

#include <atomic>
#include <future>

#include <gtest/gtest.h>

#include "platform/media/com/ComObject.h"

namespace {
using Decision = PresentationScheduler::Decision;

// A clock that moves forward by a fixed step each time it is read, and remembers the last
// time it gave.
class SteppingClock final : public ComObject<IReferenceClock> {
public:
    SteppingClock(REFERENCE_TIME start, REFERENCE_TIME step) : m_now(start), m_step(step) {}
    HRESULT GetTime(REFERENCE_TIME* time) override
    {
        *time = m_now.fetch_add(m_step);
        m_last.store(*time);
        return S_OK;
    }
    REFERENCE_TIME Last() const { return m_last.load(); }

private:
    std::atomic<REFERENCE_TIME> m_now;
    REFERENCE_TIME m_step;
    std::atomic<REFERENCE_TIME> m_last{-1};
};

constexpr REFERENCE_TIME kSecond = 10'000'000;

TEST(PresentationScheduler, PresentsNoEarlierThanTheSampleTime)
{
    auto clock = MakeCom<SteppingClock>(100 * kSecond, kSecond / 100);
    PresentationScheduler scheduler;
    scheduler.Pause();
    scheduler.Run(clock.get(), 100 * kSecond);
    const REFERENCE_TIME start = kSecond / 20; // 50 ms into the stream
    EXPECT_EQ(scheduler.WaitForTime(&start), Decision::Present);
    EXPECT_GE(clock->Last(), 100 * kSecond + start);
}

TEST(PresentationScheduler, LateAndUntimedSamplesArePresentedAtOnce)
{
    auto clock = MakeCom<SteppingClock>(50 * kSecond, 0); // a clock that never moves
    PresentationScheduler scheduler;
    scheduler.Run(clock.get(), 0);
    const REFERENCE_TIME late = kSecond;
    EXPECT_EQ(scheduler.WaitForTime(&late), Decision::Present);
    EXPECT_EQ(scheduler.WaitForTime(nullptr), Decision::Present);
    scheduler.Run(nullptr, 0); // no clock: nothing to wait for
    const REFERENCE_TIME future = 1000 * kSecond;
    EXPECT_EQ(scheduler.WaitForTime(&future), Decision::Present);
}

TEST(PresentationScheduler, StopEndsAWaitAtOnce)
{
    auto clock = MakeCom<SteppingClock>(0, 0); // the sample's time never comes
    PresentationScheduler scheduler;
    scheduler.Run(clock.get(), 0);
    const REFERENCE_TIME start = 3600 * kSecond;
    auto waiting = std::async(std::launch::async, [&] { return scheduler.WaitForTime(&start); });
    scheduler.Stop();
    EXPECT_EQ(waiting.get(), Decision::Drop);
    EXPECT_EQ(scheduler.WaitForTime(nullptr), Decision::Drop); // stopped: nothing is shown
}

TEST(PresentationScheduler, FlushDropsUntilItEnds)
{
    auto clock = MakeCom<SteppingClock>(0, 0);
    PresentationScheduler scheduler;
    scheduler.Run(clock.get(), 0);
    const REFERENCE_TIME start = 3600 * kSecond;
    auto waiting = std::async(std::launch::async, [&] { return scheduler.WaitForTime(&start); });
    scheduler.BeginFlush();
    EXPECT_EQ(waiting.get(), Decision::Drop);
    EXPECT_EQ(scheduler.WaitForTime(nullptr), Decision::Drop);
    scheduler.EndFlush();
    EXPECT_EQ(scheduler.WaitForTime(nullptr), Decision::Present);
}

TEST(PresentationScheduler, PausedShowsTheFirstFrameAndHoldsTheRestUntilRun)
{
    PresentationScheduler scheduler;
    scheduler.Pause();
    EXPECT_EQ(scheduler.WaitForTime(nullptr), Decision::Present);
    auto held = std::async(std::launch::async, [&] { return scheduler.WaitForTime(nullptr); });
    scheduler.Run(nullptr, 0);
    EXPECT_EQ(held.get(), Decision::Present);

    scheduler.Stop();
    scheduler.Pause();
    EXPECT_EQ(scheduler.WaitForTime(nullptr), Decision::Present); // a new preroll after a stop
    auto heldAgain = std::async(std::launch::async, [&] { return scheduler.WaitForTime(nullptr); });
    scheduler.Stop();
    EXPECT_EQ(heldAgain.get(), Decision::Drop);
}
} // namespace

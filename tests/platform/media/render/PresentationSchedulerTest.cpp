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
    const REFERENCE_TIME start = kSecond;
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
    const REFERENCE_TIME start = kSecond;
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
constexpr REFERENCE_TIME kFrame = 333333; // 30 frames per second

// What became of a sample: shown or dropped, or still waiting after a second (then the
// scheduler is stopped to end the wait).
enum class Outcome { Present, Drop, StillWaiting };

Outcome Schedule(PresentationScheduler& scheduler, REFERENCE_TIME start, REFERENCE_TIME stop)
{
    auto waiting = std::async(std::launch::async, [&] { return scheduler.WaitForTime(&start, &stop); });
    if (waiting.wait_for(std::chrono::seconds(1)) == std::future_status::ready)
        return waiting.get() == Decision::Present ? Outcome::Present : Outcome::Drop;
    scheduler.Stop();
    waiting.get();
    return Outcome::StillWaiting;
}

struct AheadCase {
    const char* name;
    REFERENCE_TIME ahead; // how far beyond the clock the sample is due
    Outcome outcome;
};

class SampleAhead : public testing::TestWithParam<AheadCase> {};

TEST_P(SampleAhead, WaitsForItsTimeWithinTwoFramePeriodsAndIsShownAtOnceBeyond)
{
    auto clock = MakeCom<SteppingClock>(7 * kSecond, 0); // a clock that never moves
    PresentationScheduler scheduler;
    scheduler.Run(clock.get(), 7 * kSecond);
    EXPECT_EQ(Schedule(scheduler, GetParam().ahead, GetParam().ahead + kFrame), GetParam().outcome);
}

INSTANTIATE_TEST_SUITE_P(PresentationScheduler, SampleAhead,
                         testing::Values(AheadCase{"OneFrame", kFrame, Outcome::StillWaiting},
                                         AheadCase{"TwoFrames", 2 * kFrame, Outcome::StillWaiting},
                                         AheadCase{"TwoFramesAndABit", 2 * kFrame + 1, Outcome::Present},
                                         AheadCase{"TwoSeconds", 2 * kSecond, Outcome::Present},
                                         AheadCase{"AnHour", 3600 * kSecond, Outcome::Present}),
                         [](const testing::TestParamInfo<AheadCase>& row) { return row.param.name; });

TEST(PresentationScheduler, AfterAJumpAheadTheNextSamplesKeepTheirPaceFromTheJump)
{
    // The clock moves 5 ms each time it is read.
    auto clock = MakeCom<SteppingClock>(0, kSecond / 200);
    PresentationScheduler scheduler;
    scheduler.Run(clock.get(), 0);
    const REFERENCE_TIME jumped = 3600 * kSecond;
    ASSERT_EQ(Schedule(scheduler, jumped, jumped + kFrame), Outcome::Present);
    const REFERENCE_TIME shownAt = clock->Last();
    // The next frame waits one period from the jump, no more and no less.
    ASSERT_EQ(Schedule(scheduler, jumped + kFrame, jumped + 2 * kFrame), Outcome::Present);
    EXPECT_GE(clock->Last(), shownAt + kFrame);
    EXPECT_LT(clock->Last(), shownAt + kFrame + kSecond / 100);
    // A new run starts a new schedule: the jump is not carried over.
    scheduler.Run(clock.get(), clock->Last());
    EXPECT_EQ(Schedule(scheduler, kFrame, 2 * kFrame), Outcome::Present);
}
} // namespace

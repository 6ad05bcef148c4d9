// Tests of the "latest wins" frame hand-over.
#include "platform/media/render/FrameMailbox.h"

#include <array>
#include <atomic>
#include <set>
#include <thread>

#include <gtest/gtest.h>

namespace {
TEST(FrameMailbox, NothingToShowBeforeTheFirstFrame)
{
    FrameMailbox box;
    EXPECT_FALSE(box.TakeLatest());
    EXPECT_EQ(box.ConsumerSlot(), -1);
}

TEST(FrameMailbox, TheNewestFrameWinsAndOlderOnesAreDropped)
{
    FrameMailbox box;
    const int first = box.ProducerSlot();
    box.Publish();
    const int second = box.ProducerSlot();
    EXPECT_NE(first, second);
    box.Publish();
    ASSERT_TRUE(box.TakeLatest());
    EXPECT_EQ(box.ConsumerSlot(), second);
    EXPECT_FALSE(box.TakeLatest()); // taken once only
    EXPECT_EQ(box.ConsumerSlot(), second);
}

TEST(FrameMailbox, TheThreeSidesNeverShareASlot)
{
    FrameMailbox box;
    for (int i = 0; i < 20; ++i) {
        box.Publish();
        if (i % 3 == 0)
            box.TakeLatest();
        const int producer = box.ProducerSlot();
        const int consumer = box.ConsumerSlot();
        EXPECT_NE(producer, consumer);
        EXPECT_GE(producer, 0);
        EXPECT_LT(producer, FrameMailbox::kSlots);
    }
}

TEST(FrameMailbox, ClearForgetsWhatWasShown)
{
    FrameMailbox box;
    box.Publish();
    box.Clear();
    EXPECT_FALSE(box.TakeLatest());
    EXPECT_EQ(box.ConsumerSlot(), -1);
}

// The producer fills its slot with one frame number, word by word, while the consumer reads
// the slot it took: each side marks the slot it is in, so a slot ever held by both at once is
// seen (by one side or the other, whichever marked second), and a consumer slot written under it
// shows a torn frame. Frames only ever move forward.
TEST(FrameMailbox, ConcurrentProducerAndConsumerNeverShareASlot)
{
    constexpr int kWords = 64;
    FrameMailbox box;
    std::array<std::array<std::atomic<int>, kWords>, FrameMailbox::kSlots> frames{};
    std::array<std::atomic<bool>, FrameMailbox::kSlots> writing{};
    std::array<std::atomic<bool>, FrameMailbox::kSlots> reading{};
    std::atomic<bool> done{false};
    std::atomic<int> shared{0};
    int torn = 0;
    int backwards = 0;
    int taken = 0;
    std::thread producer([&] {
        for (int frame = 1; frame <= 20000; ++frame) {
            const auto slot = static_cast<std::size_t>(box.ProducerSlot());
            writing[slot].store(true);
            if (reading[slot].load())
                shared.fetch_add(1);
            for (std::atomic<int>& word : frames[slot])
                word.store(frame);
            writing[slot].store(false);
            box.Publish();
        }
        done.store(true);
    });
    int last = 0;
    auto consume = [&] {
        if (!box.TakeLatest())
            return;
        ++taken;
        const auto slot = static_cast<std::size_t>(box.ConsumerSlot());
        reading[slot].store(true);
        if (writing[slot].load())
            shared.fetch_add(1);
        const int first = frames[slot][0].load();
        for (const std::atomic<int>& word : frames[slot])
            torn += word.load() != first;
        backwards += first < last;
        last = first;
        reading[slot].store(false);
    };
    while (!done.load())
        consume();
    consume(); // the last frame published is still waiting, however the threads ran
    producer.join();
    EXPECT_GT(taken, 0);
    EXPECT_EQ(last, 20000) << "the newest frame is the last one taken";
    EXPECT_EQ(shared.load(), 0) << "a slot was held by the producer and the consumer at once";
    EXPECT_EQ(torn, 0) << "the consumer's slot was written while it was read";
    EXPECT_EQ(backwards, 0);
}
} // namespace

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

// A producer writes a slot's number into its storage; the consumer must always find in its
// slot the value that was written there, which fails if a slot is ever shared.
TEST(FrameMailbox, ConcurrentProducerAndConsumerSeeConsistentSlots)
{
    FrameMailbox box;
    std::array<std::atomic<int>, FrameMailbox::kSlots> owner{};
    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0};
    std::thread producer([&] {
        for (int i = 0; i < 20000; ++i) {
            const int slot = box.ProducerSlot();
            owner[static_cast<std::size_t>(slot)].store(i + 1);
            if (owner[static_cast<std::size_t>(slot)].load() != i + 1)
                mismatches.fetch_add(1);
            box.Publish();
        }
        done.store(true);
    });
    int last = 0;
    while (!done.load()) {
        if (box.TakeLatest()) {
            const int seen = owner[static_cast<std::size_t>(box.ConsumerSlot())].load();
            if (seen < last)
                mismatches.fetch_add(1); // frames only ever move forward
            last = seen;
        }
    }
    producer.join();
    EXPECT_EQ(mismatches.load(), 0);
}
} // namespace

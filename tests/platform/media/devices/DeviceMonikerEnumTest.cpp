// Walking the device search's monikers: batches, skips, clones, and refused out-parameters.
#include "platform/media/devices/DeviceMonikerEnum.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/media/devices/DeviceMoniker.h"

namespace {
// Walks DeviceMonikerEnum over monikers built directly from made-up device nodes, so no device
// search is involved. The tests keep the source vector and compare the pointers handed out with
// it, which shows both the order and that the very same objects come back. The vector's own
// references also keep the monikers alive after Take has released what it received, so positions
// can be compared across several calls.
std::vector<ComPtr<IMoniker>> Monikers(int count)
{
    std::vector<ComPtr<IMoniker>> monikers;
    for (int i = 0; i < count; ++i)
        monikers.push_back(MakeCom<DeviceMoniker>(DeviceNode{"/dev/video" + std::to_string(i), "Card", "bus"}));
    return monikers;
}

// The positions in all of up to count monikers from Next, releasing them; the status goes to *status.
std::vector<int> Take(IEnumMoniker* e, const std::vector<ComPtr<IMoniker>>& all, ULONG count, HRESULT* status)
{
    std::vector<IMoniker*> got(count, nullptr);
    ULONG fetched = 0;
    *status = e->Next(count, got.data(), &fetched);
    std::vector<int> positions;
    for (ULONG i = 0; i < fetched; ++i) {
        // Stays -1 for a pointer that is not in the source list, so a foreign or copied moniker
        // fails the comparison instead of going unnoticed.
        int position = -1;
        for (std::size_t p = 0; p < all.size(); ++p) {
            // Identity is compared, not the path, so an equal moniker made anew would not match.
            if (all[p].get() == got[i])
                position = static_cast<int>(p);
        }
        positions.push_back(position);
        // Next gave the caller this reference; keeping it would leak the moniker.
        got[i]->Release();
    }
    return positions;
}

ULONG References(const ComPtr<IMoniker>& moniker)
{
    // The cast holds because Monikers creates nothing but DeviceMoniker objects.
    return static_cast<DeviceMoniker*>(moniker.get())->RefCountForTesting();
}
} // namespace

TEST(DeviceMonikerEnum, NextHandsOutBatchesInOrderEachWithAReferenceOfItsOwn)
{
    const auto all = Monikers(5);
    auto e = MakeCom<DeviceMonikerEnum>(all);
    // Taken after the enumerator is built, so references it holds itself are already included and
    // the difference below belongs to Next alone.
    const ULONG before = References(all[0]);

    IMoniker* one = nullptr;
    ASSERT_EQ(e->Next(1, &one, nullptr), S_OK);
    EXPECT_EQ(one, all[0].get());
    EXPECT_EQ(References(all[0]), before + 1);
    one->Release();

    HRESULT status = E_FAIL;
    EXPECT_EQ(Take(e.get(), all, 3, &status), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(status, S_OK);
    // Four of the five are gone by now, so this batch carries just the last moniker, and S_FALSE
    // says it is shorter than asked.
    EXPECT_EQ(Take(e.get(), all, 3, &status), (std::vector<int>{4}));
    EXPECT_EQ(status, S_FALSE);
    EXPECT_EQ(Take(e.get(), all, 1, &status), std::vector<int>{});
    EXPECT_EQ(status, S_FALSE);
}

TEST(DeviceMonikerEnum, SkipStopsAtTheEndAndResetStartsAgain)
{
    const auto all = Monikers(4);
    auto e = MakeCom<DeviceMonikerEnum>(all);
    HRESULT status = E_FAIL;
    EXPECT_EQ(e->Skip(2), S_OK);
    EXPECT_EQ(Take(e.get(), all, 1, &status), std::vector<int>{2});
    // One moniker is left at this point; asking to pass five uses it up and reports the shortfall.
    EXPECT_EQ(e->Skip(5), S_FALSE);
    EXPECT_EQ(Take(e.get(), all, 1, &status), std::vector<int>{});
    // Zero is a request that can be met even when nothing remains.
    EXPECT_EQ(e->Skip(0), S_OK);

    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(Take(e.get(), all, 2, &status), (std::vector<int>{0, 1}));
}

TEST(DeviceMonikerEnum, ACloneGoesOnFromTheSamePlaceOnItsOwn)
{
    const auto all = Monikers(4);
    auto e = MakeCom<DeviceMonikerEnum>(all);
    HRESULT status = E_FAIL;
    ASSERT_EQ(e->Skip(1), S_OK);
    ComPtr<IEnumMoniker> copy;
    ASSERT_EQ(e->Clone(copy.put()), S_OK);
    // Both start at position 1. Reading two from the copy must leave the original there, as the
    // next line checks.
    EXPECT_EQ(Take(copy.get(), all, 2, &status), (std::vector<int>{1, 2}));
    EXPECT_EQ(Take(e.get(), all, 1, &status), std::vector<int>{1});
    EXPECT_EQ(e->Clone(nullptr), E_POINTER);
}

TEST(DeviceMonikerEnum, RefusesMissingOutParametersAndHandsOutNothing)
{
    const auto all = Monikers(3);
    auto e = MakeCom<DeviceMonikerEnum>(all);
    EXPECT_EQ(e->Next(1, nullptr, nullptr), E_POINTER);
    IMoniker* two[2] = {nullptr, nullptr};
    EXPECT_EQ(e->Next(2, two, nullptr), E_INVALIDARG) << "a batch needs a count of what it got";
    // The arguments are checked before anything is handed out, so no reference is stranded in the
    // array.
    EXPECT_EQ(two[0], nullptr);
    HRESULT status = E_FAIL;
    // Had the refused batch advanced, this would give 2 or the end instead of 0.
    EXPECT_EQ(Take(e.get(), all, 1, &status), std::vector<int>{0}) << "a refused call moved the enumerator on";
}

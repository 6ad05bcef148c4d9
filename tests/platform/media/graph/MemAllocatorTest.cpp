// The memory allocator: property rounding, the fixed pool, waiting and decommit.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/MemAllocator.h"

namespace {
// Gives a pool ready for GetBuffer. The default alignment of 1 keeps the size as asked, while a
// larger one may round it up.
ComPtr<CMemAllocator> Committed(LONG buffers, LONG size, LONG align = 1)
{
    ComPtr<CMemAllocator> allocator = MakeCom<CMemAllocator>();
    ALLOCATOR_PROPERTIES request{buffers, size, align, 0};
    ALLOCATOR_PROPERTIES actual{};
    EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    EXPECT_EQ(allocator->Commit(), S_OK);
    return allocator;
}
} // namespace

struct PropertiesCase {
    ALLOCATOR_PROPERTIES request;
    HRESULT status;
    // Compared only when status is a success, so the refused cases leave it empty.
    ALLOCATOR_PROPERTIES granted;
};

class AllocatorProperties : public testing::TestWithParam<PropertiesCase> {};

TEST_P(AllocatorProperties, GrantsWhatWasAskedRoundedToTheAlignment)
{
    const PropertiesCase& c = GetParam();
    ComPtr<CMemAllocator> allocator = MakeCom<CMemAllocator>();
    ALLOCATOR_PROPERTIES request = c.request;
    ALLOCATOR_PROPERTIES actual{};
    ASSERT_EQ(allocator->SetProperties(&request, &actual), c.status);
    if (SUCCEEDED(c.status)) {
        EXPECT_EQ(actual.cBuffers, c.granted.cBuffers);
        EXPECT_EQ(actual.cbBuffer, c.granted.cbBuffer);
        EXPECT_EQ(actual.cbAlign, c.granted.cbAlign);
        EXPECT_EQ(actual.cbPrefix, c.granted.cbPrefix);
    }
}

// The buffer size grows until prefix and buffer together are a multiple of the alignment. 1000 at
// 16 becomes 1008, which is 63 times 16. 100 with a prefix of 4 makes 104, rounded up to 128 at
// 32, and taking the prefix off again leaves 124. An alignment of 3 and a negative count are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Requests, AllocatorProperties,
    testing::Values(PropertiesCase{{3, 1000, 1, 0}, S_OK, {3, 1000, 1, 0}},
                    PropertiesCase{{2, 1000, 16, 0}, S_OK, {2, 1008, 16, 0}},
                    PropertiesCase{{2, 100, 32, 4}, S_OK, {2, 124, 32, 4}},
                    PropertiesCase{{0, 10, 0, 0}, S_OK, {1, 10, 1, 0}}, // no count, no alignment: one, byte-aligned
                    PropertiesCase{{1, 10, 3, 0}, VFW_E_BADALIGN, {}},
                    PropertiesCase{{-1, 10, 1, 0}, E_INVALIDARG, {}}));

TEST(MemAllocator, HandsOutAlignedSamplesOfTheGrantedSizeAndTakesThemBack)
{
    // 1000 bytes at an alignment of 64 round up to 1024, the size checked below.
    ComPtr<CMemAllocator> allocator = Committed(2, 1000, 64);
    ComPtr<IMediaSample> a;
    ComPtr<IMediaSample> b;
    ASSERT_EQ(allocator->GetBuffer(a.put(), nullptr, nullptr, 0), S_OK);
    ASSERT_EQ(allocator->GetBuffer(b.put(), nullptr, nullptr, 0), S_OK);
    BYTE* pa = nullptr;
    BYTE* pb = nullptr;
    a->GetPointer(&pa);
    b->GetPointer(&pb);
    EXPECT_NE(pa, pb);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pa) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pb) % 64, 0u);
    EXPECT_EQ(a->GetSize(), 1024);
    // A sample fresh from the pool declares its whole buffer as data, and 1025 is the first length
    // past its end.
    EXPECT_EQ(a->GetActualDataLength(), 1024);
    EXPECT_EQ(a->SetActualDataLength(1025), VFW_E_BUFFER_OVERFLOW);

    // The pool is empty: without waiting there is none.
    ComPtr<IMediaSample> c;
    // This thread holds both samples, so a call without AM_GBF_NOWAIT would wait here for a
    // release that cannot come.
    EXPECT_EQ(allocator->GetBuffer(c.put(), nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
    EXPECT_EQ(allocator->OutstandingForTesting(), 2);

    // The last release puts the sample back, reset, for the next taker.
    a->SetActualDataLength(10);
    // The length and time are changed before the release so that the reset can be seen: the next
    // taker must find 1024 bytes and no time.
    REFERENCE_TIME t = 5;
    a->SetTime(&t, nullptr);
    a = nullptr;
    EXPECT_EQ(allocator->OutstandingForTesting(), 1);
    ASSERT_EQ(allocator->GetBuffer(c.put(), nullptr, nullptr, AM_GBF_NOWAIT), S_OK);
    BYTE* pc = nullptr;
    c->GetPointer(&pc);
    // b is still out, so the only free sample is the one just released, and its buffer has the
    // same address. pa serves only for this comparison once a has been let go.
    EXPECT_EQ(pc, pa);
    EXPECT_EQ(c->GetActualDataLength(), 1024);
    EXPECT_EQ(c->GetTime(&t, &t), VFW_E_SAMPLE_TIME_NOT_SET);
}

TEST(MemAllocator, RefusesNewPropertiesWhileCommittedAndSamplesBeforeCommit)
{
    ComPtr<CMemAllocator> allocator = MakeCom<CMemAllocator>();
    ComPtr<IMediaSample> sample;
    // Commit fails until the properties have been set, as there is no size to allocate.
    EXPECT_EQ(allocator->Commit(), VFW_E_SIZENOTSET);
    // Flags of 0 would normally wait for a sample, but before a commit the call fails at once.
    EXPECT_EQ(allocator->GetBuffer(sample.put(), nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    ALLOCATOR_PROPERTIES request{1, 100, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    ASSERT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    // Even the same request as before is refused once the pool is committed.
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_ALREADY_COMMITTED);
}

TEST(MemAllocator, DecommitWakesAThreadWaitingForASample)
{
    // The pool's only sample is held by this thread, so the waiter cannot get one and its call can
    // end only through Decommit.
    ComPtr<CMemAllocator> allocator = Committed(1, 100);
    ComPtr<IMediaSample> held;
    ASSERT_EQ(allocator->GetBuffer(held.put(), nullptr, nullptr, 0), S_OK);

    // Starts as a success, so a result that was never stored would fail the check below. The
    // waiter writes it through a reference, so it may be read only after join.
    HRESULT waited = S_OK;
    std::thread waiter([&] {
        ComPtr<IMediaSample> none;
        waited = allocator->GetBuffer(none.put(), nullptr, nullptr, 0);
    });
    // Whether the waiter is already blocked or not, Decommit makes its GetBuffer fail.
    allocator->Decommit();
    waiter.join();
    EXPECT_EQ(waited, VFW_E_NOT_COMMITTED);

    // The sample still out keeps the pool until it comes back; then a new commit works.
    EXPECT_EQ(allocator->OutstandingForTesting(), 1);
    ALLOCATOR_PROPERTIES request{2, 100, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    // The pool is no longer committed, so the refusal now comes from the sample still out, with a
    // different status from that of a committed pool. Once held is released, the same request is
    // accepted.
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_BUFFERS_OUTSTANDING);
    held = nullptr;
    EXPECT_EQ(allocator->OutstandingForTesting(), 0);
    EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    EXPECT_EQ(allocator->Commit(), S_OK);
}

TEST(MemAllocator, ASampleOutlivesItsLastOtherOwner)
{
    // Declared outside the block so that it outlives the test's own pointer to the allocator.
    ComPtr<IMediaSample> sample;
    {
        ComPtr<CMemAllocator> allocator = Committed(1, 64);
        ASSERT_EQ(allocator->GetBuffer(sample.put(), nullptr, nullptr, 0), S_OK);
        // Decommitting with a sample out must not free its buffer, which is written to below.
        allocator->Decommit();
    }
    // The allocator lives on through the sample; writing the buffer is still valid.
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // Index 63 is the last byte of the 64-byte buffer, so the write reaches its far end.
    data[63] = 1;
    sample = nullptr; // frees pool and allocator: LeakSanitizer checks this
}

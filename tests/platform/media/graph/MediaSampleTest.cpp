// Copying one sample into another: bytes, length, times and flags, and a copy that does not fit.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/MediaSample.h"
#include "platform/media/graph/MemAllocator.h"

namespace {
// A committed pool of two samples of the given size.
ComPtr<CMemAllocator> Pool(LONG size)
{
    ComPtr<CMemAllocator> allocator = MakeCom<CMemAllocator>();
    // The fields are count, size, alignment and prefix. An alignment of 1 leaves the size
    // unrounded, so a pool made with 64 gives samples whose buffers are exactly 64 bytes, which
    // the byte checks below rely on.
    ALLOCATOR_PROPERTIES request{2, size, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    // The properties have to be set before Commit. EXPECT is used because a gtest ASSERT returns
    // without a value and so cannot be used in a function that returns one.
    EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    EXPECT_EQ(allocator->Commit(), S_OK);
    return allocator;
}

// Takes one sample from the pool and fills its whole buffer, not just the first length bytes, so
// the bytes past the length are known too. With flags of 0, GetBuffer waits when the pool is
// empty, so a test may hold at most two samples of one pool.
ComPtr<IMediaSample> Sample(CMemAllocator* pool, BYTE fill, LONG length)
{
    ComPtr<IMediaSample> sample;
    EXPECT_EQ(pool->GetBuffer(sample.put(), nullptr, nullptr, 0), S_OK);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    std::memset(data, fill, static_cast<std::size_t>(sample->GetSize()));
    sample->SetActualDataLength(length);
    return sample;
}
} // namespace

TEST(CopySample, CarriesTheBytesLengthTimesAndFlagsEachWay)
{
    ComPtr<CMemAllocator> pool = Pool(64);
    // Each flag set on one source and clear on the other, so a flag left as it was is caught.
    for (const bool set : {true, false}) {
        // The source holds 0xA5 in all 64 bytes but declares only 40. A copy of the whole buffer
        // would therefore show at data[40], which is 0x00 in the target. Both samples return to
        // the pool at the end of each pass, so two are enough for the loop.
        ComPtr<IMediaSample> from = Sample(pool.get(), 0xA5, 40);
        ComPtr<IMediaSample> to = Sample(pool.get(), 0x00, 64);
        // The second pass starts at 0, so a start of zero has to be carried over as a real time
        // and not taken for a missing one.
        REFERENCE_TIME start = set ? 3'330'000 : 0;
        REFERENCE_TIME stop = set ? 3'660'000 : 1;
        from->SetTime(&start, &stop);
        from->SetSyncPoint(set);
        from->SetDiscontinuity(set);
        from->SetPreroll(set);
        to->SetSyncPoint(!set);
        to->SetDiscontinuity(!set);
        to->SetPreroll(!set);

        ASSERT_EQ(CopySample(from.get(), to.get()), S_OK);
        EXPECT_EQ(to->GetActualDataLength(), 40);
        BYTE* data = nullptr;
        to->GetPointer(&data);
        EXPECT_EQ(data[0], 0xA5);
        EXPECT_EQ(data[39], 0xA5);
        EXPECT_EQ(data[40], 0x00); // nothing past the actual length
        REFERENCE_TIME gotStart = -1;
        REFERENCE_TIME gotStop = -1;
        ASSERT_EQ(to->GetTime(&gotStart, &gotStop), S_OK);
        EXPECT_EQ(gotStart, start);
        EXPECT_EQ(gotStop, stop);
        EXPECT_EQ(to->IsSyncPoint(), set ? S_OK : S_FALSE);
        EXPECT_EQ(to->IsDiscontinuity(), set ? S_OK : S_FALSE);
        EXPECT_EQ(to->IsPreroll(), set ? S_OK : S_FALSE);
    }
}

TEST(CopySample, LeavesAnUntimedSampleUntimed)
{
    ComPtr<CMemAllocator> pool = Pool(16);
    // Neither sample is given a time, and the copy must still succeed.
    ComPtr<IMediaSample> from = Sample(pool.get(), 1, 16);
    ComPtr<IMediaSample> to = Sample(pool.get(), 0, 16);
    ASSERT_EQ(CopySample(from.get(), to.get()), S_OK);
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    EXPECT_EQ(to->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
}

TEST(CopySample, RefusesBytesThatDoNotFitAndCopiesNothing)
{
    ComPtr<CMemAllocator> large = Pool(64);
    ComPtr<CMemAllocator> small = Pool(32);
    // 33 bytes into a buffer of 32 is the smallest copy that cannot fit.
    ComPtr<IMediaSample> from = Sample(large.get(), 0xA5, 33);
    ComPtr<IMediaSample> to = Sample(small.get(), 0x00, 8);
    REFERENCE_TIME start = 10;
    REFERENCE_TIME stop = 20;
    from->SetTime(&start, &stop);

    EXPECT_EQ(CopySample(from.get(), to.get()), VFW_E_BUFFER_OVERFLOW);
    // The old length of 8, the zero first byte and the unset time together show that the size is
    // checked before anything in the target changes.
    EXPECT_EQ(to->GetActualDataLength(), 8);
    BYTE* data = nullptr;
    to->GetPointer(&data);
    EXPECT_EQ(data[0], 0x00);
    EXPECT_EQ(to->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
}

// The Sample Grabber: callbacks with the delivered bytes, pass-through, type restriction, copies.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/filters/FilterClasses.h"
#include "platform/media/filters/SampleGrabberInterfaces.h"
#include "tests/fakes/FilterHarness.h"

namespace {
// Records what the grabber shows it, on the pushing thread; lives in the test, as the view's
// member does.
class RecordingCallback final : public ISampleGrabberCB {
public:
    struct Call {
        double time;
        // Kept only to compare addresses; the memory belongs to the sample and may be reused after
        // the call.
        BYTE* buffer;
        LONG length;
        BYTE first;
    };

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The counts are fixed and free nothing: the fixture owns this object, so references taken by
    // the grabber cannot delete it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    // Takes pointer and length from the sample itself, so both callback forms fill the same Call
    // record. Reading data[0] requires at least one delivered byte.
    HRESULT SampleCB(double time, IMediaSample* sample) override
    {
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        Record({time, data, sample->GetActualDataLength(), data[0]}, true);
        return S_OK;
    }
    HRESULT BufferCB(double time, BYTE* buffer, LONG length) override
    {
        Record({time, buffer, length, buffer[0]}, false);
        return S_OK;
    }

    const std::vector<Call>& Calls() const { return m_calls; }
    int SampleCalls() const { return m_sampleCalls; }

private:
    void Record(const Call& call, bool sampleCb)
    {
        m_calls.push_back(call);
        // Only SampleCB raises this count; buffer callbacks are the rest of m_calls.
        m_sampleCalls += sampleCb ? 1 : 0;
    }

    std::vector<Call> m_calls;
    int m_sampleCalls = 0;
};

class SampleGrabberTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterFilterClasses();
        ASSERT_EQ(CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   grabberFilter.put_void()),
                  S_OK);
        ASSERT_EQ(grabberFilter.As(grabber), S_OK);
        // The harness is optional because it needs the grabber filter, which exists only from here
        // on.
        harness.emplace(grabberFilter.get());
    }

    // Pushes frames first to first + count - 1, each filled with 0x10 + its number and stamped at
    // 40 ms a number. Half a frame is delivered: the callback must see that length, not the buffer's.
    void PushFrames(int first, int count)
    {
        // Number 2, for example, gives 64 bytes of 0x12 stamped 800000, which is 80 ms in units of
        // 100 ns.
        for (int index = first; index < first + count; ++index)
            ASSERT_EQ(harness->Push(std::vector<BYTE>(kFrame / 2, static_cast<BYTE>(0x10 + index)), index * 400000LL),
                      S_OK);
    }

    // 16 by 4 pixels at 2 bytes each make 128 bytes, the YUY2 frame of the type below.
    static constexpr LONG kFrame = 16 * 4 * 2;
    const MediaType yuy2 = MediaType::Video(MEDIASUBTYPE_YUY2, FOURCC_YUY2, 16, 16, 4, 400000);
    // Outlives the grabber, which holds it.
    RecordingCallback callback;
    ComPtr<IBaseFilter> grabberFilter;
    ComPtr<ISampleGrabber> grabber;
    // Declared last and so destroyed first, before the grabber pointers and the callback.
    std::optional<FilterHarness> harness;
};
} // namespace

TEST_F(SampleGrabberTest, BufferCallbackSeesTheDeliveredBytesAndTheSamplePassesOnUnchanged)
{
    // Mode 1 selects BufferCB and mode 0 selects SampleCB.
    ASSERT_EQ(grabber->SetCallback(&callback, 1), S_OK);
    ASSERT_EQ(harness->Connect(yuy2), S_OK);
    AM_MEDIA_TYPE mt{};
    ASSERT_EQ(grabber->GetConnectedMediaType(&mt), S_OK);
    EXPECT_EQ(mt.subtype, MEDIASUBTYPE_YUY2);
    // The call hands out a copy whose format block the caller has to free.
    FreeMediaType(mt);

    ASSERT_EQ(harness->Run(), S_OK);
    PushFrames(0, 3);
    // The end of the stream passes on to the renderer, which reports the stream complete.
    EXPECT_TRUE(harness->Events().empty());
    EXPECT_EQ(harness->PushEndOfStream(), S_OK);
    EXPECT_EQ(harness->Events(), std::vector<LONG>{EC_COMPLETE});
    ASSERT_EQ(harness->Stop(), S_OK);

    const std::vector<RecordingCallback::Call> calls = callback.Calls();
    ASSERT_EQ(calls.size(), 3u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].length, kFrame / 2);
        // The callback receives seconds: the third frame, stamped 800000, must arrive as 0.08.
        EXPECT_DOUBLE_EQ(calls[i].time, static_cast<double>(i) * 0.04);
        EXPECT_EQ(calls[i].first, static_cast<BYTE>(0x10 + i));
    }
    EXPECT_EQ(callback.SampleCalls(), 0);
    // The sink got the very buffer the callback saw: no copy on the way.
    ASSERT_EQ(harness->Sink().Received(), 3);
    EXPECT_EQ(harness->Sink().LastLength(), kFrame / 2);
    EXPECT_EQ(harness->Sink().LastPointer(), calls.back().buffer);
}

TEST_F(SampleGrabberTest, SampleCallbackInModeZeroAndNoneAfterTheCallbackIsCleared)
{
    ASSERT_EQ(grabber->SetCallback(&callback, 0), S_OK);
    // An unknown mode is refused and leaves the earlier setting in force, as the two SampleCB
    // calls counted below show.
    EXPECT_EQ(grabber->SetCallback(&callback, 2), E_INVALIDARG);
    ASSERT_EQ(harness->Connect(yuy2), S_OK);
    ASSERT_EQ(harness->Run(), S_OK);
    PushFrames(0, 2);
    // Clearing works while the graph runs. All five frames reach the sink, but only the two pushed
    // before this line are recorded.
    ASSERT_EQ(grabber->SetCallback(nullptr, 0), S_OK);
    PushFrames(2, 3);
    EXPECT_EQ(harness->Sink().Received(), 5);
    EXPECT_EQ(callback.Calls().size(), 2u);
    EXPECT_EQ(callback.SampleCalls(), 2);
    EXPECT_EQ(callback.Calls().front().length, kFrame / 2);
}

TEST_F(SampleGrabberTest, ARestrictedGrabberRefusesOtherTypes)
{
    AM_MEDIA_TYPE rgb{};
    rgb.majortype = MEDIATYPE_Video;
    rgb.subtype = MEDIASUBTYPE_RGB32;
    ASSERT_EQ(grabber->SetMediaType(&rgb), S_OK);
    // The types share the major type, so the subtype alone must cause the refusal.
    EXPECT_TRUE(FAILED(harness->Connect(yuy2)));

    // With the subtype left at zero any video subtype matches. The same harness then connects, so
    // the failed attempt has left nothing behind.
    AM_MEDIA_TYPE anyVideo{};
    anyVideo.majortype = MEDIATYPE_Video;
    ASSERT_EQ(grabber->SetMediaType(&anyVideo), S_OK);
    EXPECT_EQ(harness->Connect(yuy2), S_OK);
}

TEST_F(SampleGrabberTest, CopiesIntoItsOwnBuffersWhenTheRendererRefusesTheUpstreamAllocator)
{
    // Set before Connect, because the allocator is agreed on while the pins connect.
    harness->Sink().refuseForeignAllocator = true;
    ASSERT_EQ(grabber->SetCallback(&callback, 1), S_OK);
    ASSERT_EQ(grabber->SetBufferSamples(TRUE), S_OK);
    ASSERT_EQ(harness->Connect(yuy2), S_OK);
    ASSERT_EQ(harness->Run(), S_OK);
    PushFrames(0, 3);
    ASSERT_EQ(harness->Stop(), S_OK);

    const std::vector<RecordingCallback::Call> calls = callback.Calls();
    ASSERT_EQ(calls.size(), 3u);
    ASSERT_EQ(harness->Sink().Received(), 3);
    // Different addresses with equal length and first byte show that the sample was copied into
    // another buffer.
    EXPECT_NE(harness->Sink().LastPointer(), calls.back().buffer);
    EXPECT_EQ(harness->Sink().LastLength(), kFrame / 2);
    EXPECT_EQ(harness->Sink().LastFirstByte(), calls.back().first);

    // The buffered copy of the last sample.
    LONG size = 0;
    // A null buffer asks only for the size.
    ASSERT_EQ(grabber->GetCurrentBuffer(&size, nullptr), S_OK);
    EXPECT_EQ(size, kFrame / 2);
    // The interface takes a pointer to LONG, so 64 bytes become 16 elements.
    std::vector<LONG> copy(static_cast<std::size_t>(size) / sizeof(LONG));
    ASSERT_EQ(grabber->GetCurrentBuffer(&size, copy.data()), S_OK);
    EXPECT_EQ(reinterpret_cast<BYTE*>(copy.data())[0], calls.back().first);
    // A stated size of 1 byte is below the 64 needed, so the call must fail although the vector
    // itself is large enough.
    LONG small = 1;
    EXPECT_EQ(grabber->GetCurrentBuffer(&small, copy.data()), E_OUTOFMEMORY);
}

// The Sample Grabber: callbacks with the delivered bytes, pass-through, type restriction, copies.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/filters/FilterClasses.h"
#include "platform/media/filters/SampleGrabberInterfaces.h"
#include "platform/media/graph/GraphClasses.h"
#include "tests/fakes/TestSinkFilter.h"
#include "tests/fakes/TestSourceFilter.h"

namespace {
// Records what the grabber shows it; lives on the stack of the test, as the view's member does.
class RecordingCallback final : public ISampleGrabberCB {
public:
    struct Call {
        double time;
        BYTE* buffer;
        LONG length;
        BYTE first;
    };

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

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

    bool WaitFor(std::size_t count)
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(10), [&] { return m_calls.size() >= count; });
    }
    std::vector<Call> Calls()
    {
        std::lock_guard guard(m_lock);
        return m_calls;
    }
    int SampleCalls()
    {
        std::lock_guard guard(m_lock);
        return m_sampleCalls;
    }

private:
    void Record(const Call& call, bool sampleCb)
    {
        {
            std::lock_guard guard(m_lock);
            m_calls.push_back(call);
            m_sampleCalls += sampleCb ? 1 : 0;
        }
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
    int m_sampleCalls = 0;
};

class SampleGrabberTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterGraphClasses();
        RegisterFilterClasses();
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.put_void()),
                  S_OK);
        ASSERT_EQ(graph.As(control), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   grabberFilter.put_void()),
                  S_OK);
        ASSERT_EQ(grabberFilter.As(grabber), S_OK);
        graph->AddFilter(source.get(), L"Source");
        graph->AddFilter(grabberFilter.get(), L"Sample Grabber");
        graph->AddFilter(sink.get(), L"Sink");
        // Half a frame is delivered: the callback must see that length, not the buffer's.
        source->Stream().script = [](IMediaSample* sample, int index) -> HRESULT {
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            std::memset(data, 0x10 + index, static_cast<std::size_t>(sample->GetSize()));
            sample->SetActualDataLength(kFrame / 2);
            REFERENCE_TIME start = index * 400000LL;
            REFERENCE_TIME stop = start + 400000LL;
            sample->SetTime(&start, &stop);
            return S_OK;
        };
    }

    void TearDown() override
    {
        if (control)
            control->Stop();
    }

    static constexpr LONG kFrame = 16 * 4 * 2;
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(16, 4);
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>();
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IBaseFilter> grabberFilter;
    ComPtr<ISampleGrabber> grabber;
    RecordingCallback callback;
};
} // namespace

TEST_F(SampleGrabberTest, BufferCallbackSeesTheDeliveredBytesAndTheSamplePassesOnUnchanged)
{
    ASSERT_EQ(grabber->SetCallback(&callback, 1), S_OK);
    ASSERT_EQ(graph->Render(source->OutputPin()), S_OK);
    AM_MEDIA_TYPE mt{};
    ASSERT_EQ(grabber->GetConnectedMediaType(&mt), S_OK);
    EXPECT_EQ(mt.subtype, MEDIASUBTYPE_YUY2);
    FreeMediaType(mt);

    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(callback.WaitFor(3));
    ASSERT_TRUE(sink->WaitForSamples(3));
    ASSERT_EQ(control->Stop(), S_OK);

    const std::vector<RecordingCallback::Call> calls = callback.Calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].length, kFrame / 2);
        EXPECT_DOUBLE_EQ(calls[i].time, static_cast<double>(i) * 0.04);
        EXPECT_EQ(calls[i].first, static_cast<BYTE>(0x10 + i));
    }
    EXPECT_EQ(callback.SampleCalls(), 0);
    // The sink got the very buffer the callback saw: no copy on the way. (The callback may
    // have seen one sample more, which the already stopped sink refused.)
    const std::size_t received = static_cast<std::size_t>(sink->Received());
    ASSERT_TRUE(received == calls.size() || received + 1 == calls.size());
    EXPECT_EQ(sink->LastLength(), kFrame / 2);
    EXPECT_EQ(sink->LastPointer(), calls[received - 1].buffer);
}

TEST_F(SampleGrabberTest, SampleCallbackInModeZeroAndNoneAfterTheCallbackIsCleared)
{
    ASSERT_EQ(grabber->SetCallback(&callback, 0), S_OK);
    EXPECT_EQ(grabber->SetCallback(&callback, 2), E_INVALIDARG);
    ASSERT_EQ(graph->Render(source->OutputPin()), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(callback.WaitFor(2));
    ASSERT_EQ(grabber->SetCallback(nullptr, 0), S_OK);
    const std::size_t seen = callback.Calls().size();
    const int received = sink->Received();
    ASSERT_TRUE(sink->WaitForSamples(received + 3));
    ASSERT_EQ(control->Stop(), S_OK);
    EXPECT_EQ(callback.Calls().size(), seen);
    EXPECT_EQ(callback.SampleCalls(), static_cast<int>(seen));
    EXPECT_EQ(callback.Calls().front().length, kFrame / 2);
}

TEST_F(SampleGrabberTest, ARestrictedGrabberRefusesOtherTypes)
{
    AM_MEDIA_TYPE rgb{};
    rgb.majortype = MEDIATYPE_Video;
    rgb.subtype = MEDIASUBTYPE_RGB32;
    ASSERT_EQ(grabber->SetMediaType(&rgb), S_OK);
    ComPtr<IEnumPins> pins;
    grabberFilter->EnumPins(pins.put());
    ComPtr<IPin> input;
    ULONG fetched = 0;
    pins->Next(1, input.put(), &fetched);
    EXPECT_TRUE(FAILED(graph->ConnectDirect(source->OutputPin(), input.get(), nullptr)));

    AM_MEDIA_TYPE anyVideo{};
    anyVideo.majortype = MEDIATYPE_Video;
    ASSERT_EQ(grabber->SetMediaType(&anyVideo), S_OK);
    EXPECT_EQ(graph->ConnectDirect(source->OutputPin(), input.get(), nullptr), S_OK);
}

TEST_F(SampleGrabberTest, CopiesIntoItsOwnBuffersWhenTheRendererRefusesTheUpstreamAllocator)
{
    sink->refuseForeignAllocator = true;
    ASSERT_EQ(grabber->SetCallback(&callback, 1), S_OK);
    ASSERT_EQ(grabber->SetBufferSamples(TRUE), S_OK);
    ASSERT_EQ(graph->Render(source->OutputPin()), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(sink->WaitForSamples(3));
    ASSERT_EQ(control->Stop(), S_OK);

    const std::vector<RecordingCallback::Call> calls = callback.Calls();
    const std::size_t received = static_cast<std::size_t>(sink->Received());
    ASSERT_TRUE(received == calls.size() || received + 1 == calls.size());
    EXPECT_NE(sink->LastPointer(), calls[received - 1].buffer);
    EXPECT_EQ(sink->LastLength(), kFrame / 2);
    EXPECT_EQ(sink->LastFirstByte(), calls[received - 1].first);

    // The buffered copy of the last sample.
    LONG size = 0;
    ASSERT_EQ(grabber->GetCurrentBuffer(&size, nullptr), S_OK);
    EXPECT_EQ(size, kFrame / 2);
    std::vector<LONG> copy(static_cast<std::size_t>(size) / sizeof(LONG));
    ASSERT_EQ(grabber->GetCurrentBuffer(&size, copy.data()), S_OK);
    EXPECT_EQ(reinterpret_cast<BYTE*>(copy.data())[0], calls.back().first);
    LONG small = 1;
    EXPECT_EQ(grabber->GetCurrentBuffer(&small, copy.data()), E_OUTOFMEMORY);
}

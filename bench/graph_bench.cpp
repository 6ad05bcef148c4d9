// Sample throughput of the real graph: a YUY2 source through the Sample Grabber to a null sink,
// with the heap allocations made per sample while the graph runs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/media/MediaPlatform.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/filters/SampleGrabberInterfaces.h"
#include "platform/media/filters/Source.h"
#include "platform/media/filters/SourceStream.h"
#include "platform/media/graph/BaseInputPin.h"
#include "support/AddSampleGrabber.h"
#include "support/AllocationCounter.h"
#include "support/TouchCallback.h"

namespace {
// Runs a live graph and measures how fast samples travel through it. BenchSource's pin fills YUY2
// samples, the Sample Grabber passes each one to the callback, and NullSink's pin counts the
// arrivals. GraphThroughput builds and starts the graph, lets it settle, then has each benchmark
// iteration wait for one more sample. The sink's atomic counter links the two sides: the
// delivering thread raises it and the benchmark thread sleeps on it.
constexpr CLSID kBenchSource = MakeGuid("0E2B7C61-3C0A-4F57-8E7B-6B1D2E3F4A51");
constexpr CLSID kBenchSink = MakeGuid("0E2B7C61-3C0A-4F57-8E7B-6B1D2E3F4A52");
// Reference time counts units of 100 ns, so 400000 is 40 ms, or 25 frames a second. It goes into
// the media type and the timestamps; FillBuffer does not wait for it.
constexpr REFERENCE_TIME kFrameTime = 400000;

// A source that stamps each sample and delivers it at once, as the simulator's pin does.
class BenchSource final : public CSource {
public:
    class Pin final : public CSourceStream {
    public:
        Pin(HRESULT* phr, BenchSource* filter, LONG width, LONG height)
            : CSourceStream(L"bench source pin", phr, filter, L"Out"), m_width(width), m_height(height)
        {
        }
        HRESULT GetMediaType(AM_MEDIA_TYPE* type) override
        {
            // mt ends with this call, so the caller is given a copy of it.
            MediaType mt = MediaType::Video(MEDIASUBTYPE_YUY2, FOURCC_YUY2, 16, m_width, m_height, kFrameTime);
            return CopyMediaType(type, &mt.get());
        }
        using CSourceStream::GetMediaType;
        HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override
        {
            // Starts from the proposed properties and replaces only the count and the size. YUY2
            // takes two bytes a pixel, so 720x576 asks for 829440 bytes a buffer.
            ALLOCATOR_PROPERTIES request = *props;
            request.cBuffers = 3;
            request.cbBuffer = m_width * m_height * 2;
            ALLOCATOR_PROPERTIES actual{};
            return allocator->SetProperties(&request, &actual);
        }
        HRESULT FillBuffer(IMediaSample* sample) override
        {
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            // Only the first byte is written, so making a frame costs almost nothing. The value
            // wraps after 255.
            data[0] = static_cast<BYTE>(m_index);
            // Each stop time equals the next start: frame 3 runs from 1200000 to 1600000.
            REFERENCE_TIME start = m_index * kFrameTime;
            REFERENCE_TIME stop = start + kFrameTime;
            sample->SetTime(&start, &stop);
            sample->SetSyncPoint(TRUE);
            sample->SetActualDataLength(m_width * m_height * 2);
            ++m_index;
            return S_OK;
        }

    private:
        LONG m_width;
        LONG m_height;
        long long m_index = 0;
    };

    BenchSource(LONG width, LONG height) : CSource(L"bench source", kBenchSource)
    {
        HRESULT hr = S_OK;
        m_pin = std::make_unique<Pin>(&hr, this, width, height);
    }
    // The pointer is borrowed: m_pin keeps ownership.
    IPin* Output() { return m_pin.get(); }

private:
    ~BenchSource() override = default;
    std::unique_ptr<Pin> m_pin;
};

// A renderer that presents nothing: it counts samples, and the benchmark waits on the count.
class NullSink final : public CBaseFilter {
public:
    class Pin final : public CBaseInputPin {
    public:
        Pin(NullSink* filter, HRESULT* phr)
            : CBaseInputPin(L"null sink pin", filter, filter->pStateLock(), phr, L"In"), m_sink(filter)
        {
        }
        HRESULT CheckMediaType(const MediaType*) override { return S_OK; }
        HRESULT Receive(IMediaSample* sample) override
        {
            const HRESULT hr = CBaseInputPin::Receive(sample);
            // The test is against S_OK and not FAILED, so a success code such as S_FALSE also
            // leaves the sample uncounted.
            if (hr != S_OK)
                return hr;
            // The count rises before the notify, so a woken waiter finds the new value. The
            // release pairs with the acquire loads in WaitFor.
            m_sink->received.fetch_add(1, std::memory_order_release);
            m_sink->received.notify_one();
            return S_OK;
        }

    private:
        // A plain pointer back to the owner; a counted reference here would form a cycle with
        // m_pin.
        NullSink* m_sink;
    };

    NullSink() : CBaseFilter(L"null sink", &m_lock, kBenchSink)
    {
        HRESULT hr = S_OK;
        m_pin = std::make_unique<Pin>(this, &hr);
    }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? m_pin.get() : nullptr; }

    // Blocks until at least count samples have arrived.
    void WaitFor(long long count)
    {
        long long now = received.load(std::memory_order_acquire);
        while (now < count) {
            // Sleeps only while the counter still equals now, so a sample that lands between the
            // load and this call is not missed.
            received.wait(now, std::memory_order_acquire);
            now = received.load(std::memory_order_acquire);
        }
    }

    // Never reset, so a measurement has to subtract a starting value.
    std::atomic<long long> received{0};

private:
    ~NullSink() override = default;
    // Declared before m_pin, so the lock still exists while the pin is destroyed.
    CCritSec m_lock;
    std::unique_ptr<Pin> m_pin;
};

void GraphThroughput(benchmark::State& state, LONG width, LONG height)
{
    RegisterMediaPlatform();
    ComPtr<IGraphBuilder> graph;
    if (FAILED(
            CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.put_void()))) {
        state.SkipWithError("no filter graph");
        return;
    }
    ComPtr<IMediaControl> control;
    graph.As(control);
    ComPtr<BenchSource> source = MakeCom<BenchSource>(width, height);
    ComPtr<NullSink> sink = MakeCom<NullSink>();
    ComPtr<IBaseFilter> grabberFilter;
    ComPtr<ISampleGrabber> grabber;
    TouchCallback callback;
    graph->AddFilter(source.get(), L"Source");
    const HRESULT added = AddSampleGrabber(graph.get(), &callback, &grabberFilter, &grabber);
    graph->AddFilter(sink.get(), L"Null Sink");
    // Render connects onward from the source's pin and can use filters already in the graph, so
    // the grabber and the sink are added first.
    if (FAILED(added) || FAILED(graph->Render(source->Output())) || FAILED(control->Run())) {
        state.SkipWithError("graph did not build or run");
        return;
    }

    // Steady state first: the pool is committed and every thread is up.
    sink->WaitFor(64);
    const long long firstSample = sink->received.load();
    allocation_counter::Window allocations;
    long long target = firstSample;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The target moves by one even when more samples have arrived. If the sink is three ahead,
        // the next three waits return at once.
        ++target;
        sink->WaitFor(target);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    allocations.Stop();
    // Taken from the sink and not from the iteration count, because the graph may run ahead of the
    // loop: from 70 to 83 is 13 samples, even after 10 iterations.
    const long long samples = sink->received.load() - firstSample;
    control->Stop();
    // The callback lives on this stack frame, so it is detached before the function returns, and
    // after Stop has ended the streaming.
    grabber->SetCallback(nullptr, 1);

    // The benchmark thread mostly waits, so rates are taken over wall-clock time.
    const double seconds = elapsed.count() > 0 ? elapsed.count() : 1.0;
    state.counters["samples_per_second"] = static_cast<double>(samples) / seconds;
    allocations.Report(state, static_cast<double>(samples));
    benchmark::DoNotOptimize(callback.checksum);
}
} // namespace

BENCHMARK_CAPTURE(GraphThroughput, 720x576, 720, 576);

BENCHMARK_MAIN();

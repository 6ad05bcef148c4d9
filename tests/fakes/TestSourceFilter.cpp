// A source filter for graph tests: one CSourceStream pin with a scripted FillBuffer.
#include "TestSourceFilter.h"

#include <chrono>
#include <cstring>

// Produces numbered YUY2 frames for a graph under test and records what the graph asked of it.
// Buffer size and count are settled in DecideBufferSize, after which the streaming loop calls
// FillBuffer for each sample, handing it to the script if one is set. The loop override stores the
// base loop's status under m_lock for a test thread blocked in WaitLoopEnded. The filter's state
// changes are logged before the base class acts on them.
TestSourceFilter::Pin::Pin(HRESULT* phr, TestSourceFilter* filter, LONG width, LONG height)
    : CSourceStream(L"Test source pin", phr, filter, L"Out"), m_width(width), m_height(height)
{
}

HRESULT TestSourceFilter::Pin::GetMediaType(AM_MEDIA_TYPE* type)
{
    MediaType mt = MediaType::Video(MEDIASUBTYPE_YUY2, FOURCC_YUY2, 16, m_width, m_height, 400000);
    return CopyMediaType(type, &mt.get());
}

HRESULT TestSourceFilter::Pin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    offered = *props;
    ++decideCalls;
    ALLOCATOR_PROPERTIES request = *props;
    request.cbBuffer = FrameBytes();
    // The larger count wins: with buffersWanted at 2, an offer of 5 requests 5 and an offer of 0
    // requests 2.
    request.cBuffers = props->cBuffers > buffersWanted ? props->cBuffers : buffersWanted;
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(&request, &actual);
    if (FAILED(hr))
        return hr;
    // The default FillBuffer writes a whole frame, so an allocator that succeeds with smaller
    // buffers is refused.
    return actual.cbBuffer >= FrameBytes() ? S_OK : E_FAIL;
}

HRESULT TestSourceFilter::Pin::FillBuffer(IMediaSample* sample)
{
    // fetch_add returns the old value, so the first sample has index 0 while filled already reads
    // 1.
    const int index = filled.fetch_add(1);
    initialisedOnThread.store(true);
    // A script takes over completely: data, length and times are left to it, and its status goes
    // straight back to the loop.
    if (script)
        return script(sample, index);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    std::memset(data, index & 0xFF, static_cast<std::size_t>(FrameBytes()));
    sample->SetActualDataLength(FrameBytes());
    // Times are in 100 ns units, so a frame lasts 40 ms and sample 3 runs from 1200000 to 1600000.
    // The LL suffix keeps the product from overflowing an int.
    REFERENCE_TIME start = index * 400000LL;
    REFERENCE_TIME stop = start + 400000LL;
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    return S_OK;
}

HRESULT TestSourceFilter::Pin::Notify(IBaseFilter*, Quality) { return E_FAIL; }

HRESULT TestSourceFilter::Pin::DoBufferProcessingLoop()
{
    const HRESULT hr = CSourceStream::DoBufferProcessingLoop();
    {
        // Flag and status change under one lock, so a waiter that sees the loop ended also sees
        // its final status.
        std::lock_guard guard(m_lock);
        m_loopEnded = true;
        m_loopStatus = hr;
    }
    m_ended.notify_all();
    return hr;
}

bool TestSourceFilter::Pin::WaitLoopEnded(HRESULT* status)
{
    std::unique_lock guard(m_lock);
    // The predicate is tested before waiting, so a loop that ended earlier returns at once. On
    // timeout *status is left untouched.
    if (!m_ended.wait_for(guard, std::chrono::seconds(10), [this] { return m_loopEnded; }))
        return false;
    *status = m_loopStatus;
    return true;
}

TestSourceFilter::TestSourceFilter(LONG width, LONG height) : CSource(L"Test Source", CLSID_TestSource)
{
    HRESULT hr = S_OK;
    m_pin = std::make_unique<Pin>(&hr, this, width, height);
}

TestSourceFilter::~TestSourceFilter() = default;

HRESULT TestSourceFilter::Stop()
{
    if (stateLog)
        stateLog->push_back(logName + ":Stop");
    return CSource::Stop();
}

HRESULT TestSourceFilter::Pause()
{
    if (stateLog)
        stateLog->push_back(logName + ":Pause");
    return CSource::Pause();
}

HRESULT TestSourceFilter::Run(REFERENCE_TIME start)
{
    if (stateLog)
        stateLog->push_back(logName + ":Run");
    return CSource::Run(start);
}

// A renderer-like filter for tests: one input pin that takes chosen subtypes, counts samples and
// records them.
#include "TestSinkFilter.h"

#include <algorithm>
#include <chrono>

namespace {
// Records what reaches a renderer-like input pin, and lets the test thread wait for it. Receive
// and EndOfStream update the filter's fields under m_dataLock and then signal m_changed; the wait
// methods sleep on that pair, for at most this bound, so a stalled stream gives false instead of a
// hang. The getters take the same lock. The public switches make the pin refuse allocators, hold
// or copy samples, or turn samples away.
constexpr auto kBound = std::chrono::seconds(10);
}

TestSinkFilter::Pin::Pin(TestSinkFilter* filter, HRESULT* phr)
    : CBaseInputPin(L"Test sink pin", filter, filter->pStateLock(), phr, L"In"), m_sink(filter)
{
}

HRESULT TestSinkFilter::Pin::CheckMediaType(const MediaType* type)
{
    const auto& accepted = m_sink->m_accepted;
    if (!type || type->get().majortype != MEDIATYPE_Video)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // An empty list accepts any video subtype.
    if (accepted.empty() || std::find(accepted.begin(), accepted.end(), type->get().subtype) != accepted.end())
        return S_OK;
    return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TestSinkFilter::Pin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props)
{
    if (!m_sink->requirements)
        return E_NOTIMPL;
    *props = *m_sink->requirements;
    return S_OK;
}

HRESULT TestSinkFilter::Pin::Receive(IMediaSample* sample)
{
    const HRESULT hr = CBaseInputPin::Receive(sample);
    // Counts samples the base class turned away for the filter's state, so a test can spot
    // delivery while stopped.
    if (hr == VFW_E_WRONG_STATE)
        m_sink->m_whileStopped.fetch_add(1);
    // Anything but S_OK, S_FALSE included, means the sample is not to be processed, so it is not
    // recorded.
    if (hr != S_OK)
        return hr;
    int index = 0;
    {
        std::lock_guard guard(m_sink->m_dataLock);
        index = m_sink->m_received++;
        m_sink->m_lastLength = sample->GetActualDataLength();
        sample->GetPointer(&m_sink->m_lastPointer);
        m_sink->m_lastFirstByte = m_sink->m_lastPointer[0];
        // The kept reference stops the buffer from going back to its allocator until ReleaseHeld.
        if (m_sink->holdSamples)
            m_sink->m_held.push_back(ComPtr<IMediaSample>(sample));
        if (m_sink->copySamples) {
            ReceivedSample& copy = m_sink->m_samples.emplace_back();
            sample->GetTime(&copy.start, &copy.stop);
            copy.bytes.assign(m_sink->m_lastPointer, m_sink->m_lastPointer + m_sink->m_lastLength);
        }
    }
    m_sink->m_changed.notify_all();
    // The refused sample is still recorded. With refuseFrom at 2, the third sample has index 2 and
    // is the first to get S_FALSE.
    return (m_sink->refuseFrom >= 0 && index >= m_sink->refuseFrom) ? S_FALSE : S_OK;
}

HRESULT TestSinkFilter::Pin::EndOfStream()
{
    const HRESULT hr = CBaseInputPin::EndOfStream();
    if (hr != S_OK)
        return hr;
    {
        std::lock_guard guard(m_sink->m_dataLock);
        m_sink->m_endOfStream = true;
    }
    m_sink->m_changed.notify_all();
    // Sent after the flag is set, so whoever sees the event finds the end of stream already
    // recorded.
    m_sink->NotifyEvent(EC_COMPLETE, S_OK, 0);
    return S_OK;
}

HRESULT TestSinkFilter::Pin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly)
{
    if (m_sink->refuseForeignAllocator && allocator != Allocator())
        return E_FAIL;
    return CBaseInputPin::NotifyAllocator(allocator, readOnly);
}

TestSinkFilter::TestSinkFilter(std::vector<GUID> accepted)
    : CBaseFilter(L"Test Sink", &m_lock, CLSID_TestSink), m_accepted(std::move(accepted))
{
    HRESULT hr = S_OK;
    m_pin = std::make_unique<Pin>(this, &hr);
}

TestSinkFilter::~TestSinkFilter() = default;

// Several sinks can write to one log, where logName tells them apart. Callers log before the base
// class acts, so the entries follow the order of the calls.
void TestSinkFilter::Log(const char* what)
{
    if (stateLog)
        stateLog->push_back(logName + ":" + what);
}

HRESULT TestSinkFilter::Stop()
{
    Log("Stop");
    return CBaseFilter::Stop();
}

HRESULT TestSinkFilter::Pause()
{
    Log("Pause");
    return CBaseFilter::Pause();
}

HRESULT TestSinkFilter::Run(REFERENCE_TIME start)
{
    Log("Run");
    return CBaseFilter::Run(start);
}

bool TestSinkFilter::WaitForSamples(int count)
{
    std::unique_lock guard(m_dataLock);
    // The condition is tested before sleeping, so samples that came earlier count at once.
    return m_changed.wait_for(guard, kBound, [&] { return m_received >= count; });
}

bool TestSinkFilter::WaitForEndOfStream()
{
    std::unique_lock guard(m_dataLock);
    return m_changed.wait_for(guard, kBound, [&] { return m_endOfStream; });
}

int TestSinkFilter::Received()
{
    std::lock_guard guard(m_dataLock);
    return m_received;
}

LONG TestSinkFilter::LastLength()
{
    std::lock_guard guard(m_dataLock);
    return m_lastLength;
}

// Points into the sample's own buffer, which may be reused once the sample is released;
// holdSamples keeps it from being recycled.
BYTE* TestSinkFilter::LastPointer()
{
    std::lock_guard guard(m_dataLock);
    return m_lastPointer;
}

BYTE TestSinkFilter::LastFirstByte()
{
    std::lock_guard guard(m_dataLock);
    return m_lastFirstByte;
}

std::vector<ReceivedSample> TestSinkFilter::Samples()
{
    std::lock_guard guard(m_dataLock);
    return m_samples;
}

void TestSinkFilter::ReleaseHeld()
{
    // Swapped out under the lock but released after it, at the end of the function, so no sample's
    // release runs while m_dataLock is held.
    std::vector<ComPtr<IMediaSample>> held;
    {
        std::lock_guard guard(m_dataLock);
        held.swap(m_held);
    }
}

// The recording sink filter and its input pin.
#include "tests/platform/media/devices/CaptureSink.h"

#include <chrono>

// Ends a capture graph by copying what arrives, so a test can wait for samples and inspect them
// later. The pin filters media types and passes accepted samples to the sink's Record, which
// stores them under a lock and wakes WaitForSamples.
class CaptureSinkPin final : public CBaseInputPin {
public:
    CaptureSinkPin(CaptureSink* sink, CCritSec* lock)
        : CBaseInputPin(L"Sink Pin", sink, lock, nullptr, L"In"), m_sink(sink)
    {
    }
    HRESULT CheckMediaType(const MediaType* type) override
    {
        if (!type || !(type->get().majortype == MEDIATYPE_Video))
            return VFW_E_TYPE_NOT_ACCEPTED;
        const GUID& only = m_sink->Only();
        return only == GUID_NULL || type->get().subtype == only ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT Receive(IMediaSample* sample) override
    {
        // The base class decides first whether the sample may be taken; any answer but S_OK goes
        // back unchanged and nothing is recorded.
        const HRESULT hr = CBaseInputPin::Receive(sample);
        if (hr != S_OK)
            return hr;
        m_sink->Record(sample);
        return S_OK;
    }

private:
    // Not counted: the sink owns this pin, and a counted reference back would keep both alive.
    CaptureSink* m_sink;
};

CaptureSink::CaptureSink(const GUID& only) : CBaseFilter(L"Capture Sink", &m_csFilter, GUID_NULL), m_only(only)
{
    m_pin = std::make_unique<CaptureSinkPin>(this, &m_csFilter);
}

// Defined here because unique_ptr needs the complete pin class to delete it.
CaptureSink::~CaptureSink() = default;

CBasePin* CaptureSink::GetPin(int n) { return n == 0 ? m_pin.get() : nullptr; }

IPin* CaptureSink::Pin() { return m_pin.get(); }

void CaptureSink::Record(IMediaSample* sample)
{
    ReceivedSample received;
    sample->GetTime(&received.start, &received.stop);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // Copies just the valid bytes, not the whole buffer, so the record does not depend on the
    // sample afterwards.
    received.bytes.assign(data, data + sample->GetActualDataLength());
    {
        std::lock_guard guard(m_lock);
        m_samples.push_back(std::move(received));
    }
    m_arrived.notify_all();
}

bool CaptureSink::WaitForSamples(std::size_t count)
{
    std::unique_lock guard(m_lock);
    // The condition is checked before waiting too, so samples that came earlier count.
    return m_arrived.wait_for(guard, std::chrono::seconds(10), [&] { return m_samples.size() >= count; });
}

std::vector<ReceivedSample> CaptureSink::Samples()
{
    std::lock_guard guard(m_lock);
    return m_samples;
}

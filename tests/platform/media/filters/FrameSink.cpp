// The test sink filter and its input pin.
#include "tests/platform/media/filters/FrameSink.h"

// Collects copies of the video samples that reach a filter with a single input pin. The pin
// accepts one subtype, lets its base class judge each sample, and passes the accepted ones to the
// filter's Record. Record and Frames share a lock, so a test can take a snapshot while the
// streaming thread is still delivering.
class FrameSinkPin final : public CBaseInputPin {
public:
    FrameSinkPin(FrameSink* sink, CCritSec* lock, const GUID& subtype)
        : CBaseInputPin(L"Frame Sink Pin", sink, lock, nullptr, L"In"), m_sink(sink), m_subtype(subtype)
    {
    }
    HRESULT CheckMediaType(const MediaType* type) override
    {
        return type && type->get().majortype == MEDIATYPE_Video && type->get().subtype == m_subtype
                   ? S_OK
                   : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT Receive(IMediaSample* sample) override
    {
        const HRESULT hr = CBaseInputPin::Receive(sample);
        // Compared with S_OK and not tested for success: S_FALSE is a success code too, but means
        // the sample was not taken, for example during a flush.
        if (hr == S_OK)
            m_sink->Record(sample);
        return hr;
    }

private:
    // Not owned: the filter owns the pin and so outlives it.
    FrameSink* m_sink;
    GUID m_subtype;
};

FrameSink::FrameSink(const GUID& subtype) : CBaseFilter(L"Frame Sink", &m_csFilter, GUID_NULL)
{
    m_pin = std::make_unique<FrameSinkPin>(this, &m_csFilter, subtype);
}

FrameSink::~FrameSink() = default;

CBasePin* FrameSink::GetPin(int n) { return n == 0 ? m_pin.get() : nullptr; }

IPin* FrameSink::Pin() { return m_pin.get(); }

void FrameSink::Record(IMediaSample* sample)
{
    SinkFrame frame;
    sample->GetTime(&frame.start, &frame.stop);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    frame.bytes.assign(data, data + sample->GetActualDataLength());
    // Taken only after the bytes are copied, so readers do not wait for the copy.
    std::lock_guard guard(m_lock);
    m_frames.push_back(std::move(frame));
}

std::vector<SinkFrame> FrameSink::Frames()
{
    std::lock_guard guard(m_lock);
    return m_frames;
}

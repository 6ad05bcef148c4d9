// The test source filter and its output pin.
#include "tests/platform/media/filters/FrameSource.h"

#include <algorithm>
#include <cstring>

// Delivers frames pushed by a test downstream on the caller's own thread. The pin offers and
// accepts a single type, the one given at construction, and sizes the shared buffers when it is
// connected; Push then fills one of those buffers and hands it to the connected input pin.
// Connecting therefore has to come before Push.
class FrameSourcePin final : public CBaseOutputPin {
public:
    FrameSourcePin(CBaseFilter* filter, CCritSec* lock, const MediaType& type)
        : CBaseOutputPin(L"Frame Source Pin", filter, lock, nullptr, L"Out"), m_type(type)
    {
    }
    HRESULT CheckMediaType(const MediaType* type) override
    {
        return type && MediaTypesEqual(type->get(), m_type.get()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT GetMediaType(int position, MediaType* type) override
    {
        if (position < 0)
            return E_INVALIDARG;
        if (position > 0)
            return VFW_S_NO_MORE_ITEMS;
        *type = m_type;
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override
    {
        // Requests are only raised: 3 buffers of 5000 bytes become 3 of 1048576.
        props->cBuffers = std::max<LONG>(props->cBuffers, 1);
        props->cbBuffer = std::max<LONG>(props->cbBuffer, 1 << 20);
        props->cbAlign = std::max<LONG>(props->cbAlign, 1);
        ALLOCATOR_PROPERTIES actual{};
        return allocator->SetProperties(props, &actual);
    }

private:
    MediaType m_type;
};

// The lock sits in a base listed before CBaseFilter, so it exists when its address is passed on.
FrameSource::FrameSource(const MediaType& type) : CBaseFilter(L"Frame Source", &m_csFilter, GUID_NULL)
{
    m_pin = std::make_unique<FrameSourcePin>(this, &m_csFilter, type);
}

// Defined here because unique_ptr needs the complete pin type to delete it.
FrameSource::~FrameSource() = default;

CBasePin* FrameSource::GetPin(int n) { return n == 0 ? m_pin.get() : nullptr; }

IPin* FrameSource::Pin() { return m_pin.get(); }

HRESULT FrameSource::Push(const std::vector<BYTE>& frame, REFERENCE_TIME start)
{
    ComPtr<IMediaSample> sample;
    HRESULT hr = m_pin->GetDeliveryBuffer(sample.put(), nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    if (frame.size() > static_cast<std::size_t>(sample->GetSize()))
        return E_INVALIDARG;
    std::memcpy(data, frame.data(), frame.size());
    // The buffer is usually larger than the frame, so the receiver needs the real length.
    sample->SetActualDataLength(static_cast<LONG>(frame.size()));
    REFERENCE_TIME stop = start + 333333;
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    return m_pin->Deliver(sample.get());
}

// The push source and its output pin.
#include "tests/fakes/TestPushSource.h"

#include <algorithm>
#include <cstring>

// Lets a test feed frames into a graph by hand, with no streaming thread of its own. The pin fixes
// one media type, which ConnectTo proposes to the downstream filter; connecting has to come first,
// as Push takes its buffer from the pin's allocator. Push then copies the frame, stamps it and
// delivers it before returning, so the test sees the receiver's status directly.
class TestPushSourcePin final : public CBaseOutputPin {
public:
    TestPushSourcePin(CBaseFilter* filter, CCritSec* lock, const MediaType& type)
        : CBaseOutputPin(L"Test push source pin", filter, lock, nullptr, L"Out"), m_type(type)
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
        props->cBuffers = std::max<LONG>(props->cBuffers, 2);
        // The 1 MiB floor beats a 640x480 YUY2 frame of 614400 bytes, while a 1280x720 one of
        // 1843200 sets its own size.
        props->cbBuffer = std::max<LONG>({props->cbBuffer, static_cast<LONG>(m_type->lSampleSize), 1 << 20});
        props->cbAlign = std::max<LONG>(props->cbAlign, 1);
        ALLOCATOR_PROPERTIES actual{};
        return allocator->SetProperties(props, &actual);
    }

    // One frame period of the type; zero when it names none.
    REFERENCE_TIME FramePeriod() const
    {
        // The format block may be cast only once its type and length show that it holds a
        // VIDEOINFOHEADER.
        const auto& mt = m_type.get();
        if (mt.formattype != FORMAT_VideoInfo || mt.cbFormat < sizeof(VIDEOINFOHEADER))
            return 0;
        return reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat)->AvgTimePerFrame;
    }

private:
    MediaType m_type;
};

TestPushSource::TestPushSource(const MediaType& type)
    : CBaseFilter(L"Test push source", &m_lock, GUID_NULL),
      m_pin(std::make_unique<TestPushSourcePin>(this, &m_lock, type))
{
}

// Defined here, where the pin's type is complete, as m_pin's deletion requires.
TestPushSource::~TestPushSource() = default;

CBasePin* TestPushSource::GetPin(int n) { return n == 0 ? m_pin.get() : nullptr; }

IPin* TestPushSource::OutputPin() { return m_pin.get(); }

HRESULT TestPushSource::ConnectTo(IBaseFilter* downstream)
{
    ComPtr<IEnumPins> pins;
    HRESULT hr = downstream->EnumPins(pins.put());
    if (FAILED(hr))
        return hr;
    ComPtr<IPin> input;
    ULONG fetched = 0;
    // A filter without pins gives S_FALSE, a success code, so the test is against S_OK and not
    // FAILED.
    if (pins->Next(1, input.put(), &fetched) != S_OK)
        return E_FAIL;
    MediaType type;
    hr = m_pin->GetMediaType(0, &type);
    if (FAILED(hr))
        return hr;
    return m_pin->Connect(input.get(), &type.get());
}

HRESULT TestPushSource::Push(const std::vector<BYTE>& frame, std::optional<REFERENCE_TIME> start,
                             std::optional<REFERENCE_TIME> stop)
{
    ComPtr<IMediaSample> sample;
    HRESULT hr = m_pin->GetDeliveryBuffer(sample.put(), nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    // Checked before the copy so that memcpy stays inside the buffer; the sample is released on
    // return.
    if (frame.size() > static_cast<std::size_t>(sample->GetSize()))
        return E_INVALIDARG;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    std::memcpy(data, frame.data(), frame.size());
    sample->SetActualDataLength(static_cast<LONG>(frame.size()));
    // A stop without a start is ignored. With start 333333, no stop and a period of 333333, the
    // sample ends at 666666; a type without a period gives a stop equal to the start.
    if (start) {
        REFERENCE_TIME from = *start;
        REFERENCE_TIME to = stop.value_or(from + m_pin->FramePeriod());
        sample->SetTime(&from, &to);
    }
    sample->SetSyncPoint(TRUE);
    return m_pin->Deliver(sample.get());
}

HRESULT TestPushSource::PushEndOfStream() { return m_pin->DeliverEndOfStream(); }

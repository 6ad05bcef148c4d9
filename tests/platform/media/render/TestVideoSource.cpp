// The renderer tests' source filter.
#include "tests/platform/media/render/TestVideoSource.h"

#include <algorithm>
#include <cstring>

// Hands frames to a connected renderer on the caller's own thread, without a graph. One format
// fixes everything: TypeOf turns it into the single media type that the pin offers and accepts,
// ConnectTo proposes that same type, and the buffer size follows from it. Send then takes a buffer
// from the pin, fills it, stamps it if asked and delivers it downstream. ConnectTo has to succeed
// before Send, because the connection is what settles the allocator.
class TestVideoOutputPin final : public CBaseOutputPin {
public:
    TestVideoOutputPin(CBaseFilter* filter, CCritSec* lock, const VideoFormat& format)
        : CBaseOutputPin(L"Test output", filter, lock, &m_status, L"Output"), m_format(format)
    {
    }

    HRESULT CheckMediaType(const MediaType* type) override
    {
        return MediaTypesEqual(type->get(), TestVideoSource::TypeOf(m_format).get()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT GetMediaType(int position, MediaType* type) override
    {
        if (position < 0)
            return E_INVALIDARG;
        if (position > 0)
            return VFW_S_NO_MORE_ITEMS;
        *type = TestVideoSource::TypeOf(m_format);
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override
    {
        props->cBuffers = 2;
        // 64 spare bytes let a test deliver slightly more than a whole frame: 64 x 48 in YUY2 is
        // 6144 bytes, so the buffer asked for is 6208.
        props->cbBuffer = static_cast<LONG>(m_format.FrameBytes() + 64);
        ALLOCATOR_PROPERTIES actual{};
        return allocator->SetProperties(props, &actual);
    }

private:
    HRESULT m_status = S_OK;
    VideoFormat m_format;
};

TestVideoSource::TestVideoSource(const VideoFormat& format)
    : CBaseFilter(L"Test video source", &m_lock, GUID_NULL), m_format(format),
      m_pin(std::make_unique<TestVideoOutputPin>(this, &m_lock, format))
{
}

// The pin holds raw pointers to this filter and to m_lock, so it goes while both still exist.
TestVideoSource::~TestVideoSource() { m_pin.reset(); }

CBasePin* TestVideoSource::GetPin(int n) { return n == 0 ? m_pin.get() : nullptr; }

IPin* TestVideoSource::OutputPin() { return m_pin.get(); }

MediaType TestVideoSource::TypeOf(const VideoFormat& format)
{
    const bool packed = format.fourcc == FOURCC_YUY2;
    const GUID subtype = packed ? MEDIASUBTYPE_YUY2
                         : format.fourcc == FOURCC_YV12 ? MEDIASUBTYPE_YV12
                                                        : MEDIASUBTYPE_I420;
    // YUY2 takes 16 bits a pixel; the planar formats take 8 for luma and 2 for each quarter-size
    // chroma plane, 12 in all. A fourcc that is neither YUY2 nor YV12 becomes I420.
    return MediaType::Video(subtype, format.fourcc, packed ? 16 : 12, format.width, format.height, 400000);
}

HRESULT TestVideoSource::ConnectTo(IBaseFilter* renderer)
{
    ComPtr<IEnumPins> pins;
    HRESULT hr = renderer->EnumPins(pins.put());
    if (FAILED(hr))
        return hr;
    ComPtr<IPin> input;
    ULONG fetched = 0;
    if (pins->Next(1, input.put(), &fetched) != S_OK)
        return E_FAIL;
    const MediaType type = TypeOf(m_format);
    return m_pin->Connect(input.get(), &type.get());
}

HRESULT TestVideoSource::Send(const std::vector<BYTE>& frame, const REFERENCE_TIME* start, const REFERENCE_TIME* stop)
{
    ComPtr<IMediaSample> sample;
    HRESULT hr = m_pin->GetDeliveryBuffer(sample.put(), nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // A short frame keeps its short length, so the receiver can notice it; a long one is cut at
    // the buffer's end.
    const auto length = std::min<std::size_t>(frame.size(), static_cast<std::size_t>(sample->GetSize()));
    std::memcpy(data, frame.data(), length);
    sample->SetActualDataLength(static_cast<LONG>(length));
    // A stop without a start is ignored and the sample goes out unstamped.
    if (start) {
        REFERENCE_TIME from = *start;
        REFERENCE_TIME to = stop ? *stop : *start + 400000;
        sample->SetTime(&from, &to);
    }
    return m_pin->Deliver(sample.get());
}

HRESULT TestVideoSource::SendEndOfStream() { return m_pin->DeliverEndOfStream(); }

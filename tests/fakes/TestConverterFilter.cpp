// A stand-in converter for Render tests: takes one subtype, gives another, copies the bytes.
#include "TestConverterFilter.h"

#include <cstring>

TestConverterFilter::InPin::InPin(TestConverterFilter* filter, HRESULT* phr)
    : CBaseInputPin(L"Test converter input", filter, filter->pStateLock(), phr, L"In"), m_converter(filter)
{
}

HRESULT TestConverterFilter::InPin::CheckMediaType(const MediaType* type)
{
    return type->get().subtype == m_converter->m_from ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TestConverterFilter::InPin::Receive(IMediaSample* sample)
{
    HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK)
        return hr;
    OutPin& out = *m_converter->m_out;
    ComPtr<IMediaSample> copy;
    hr = out.GetDeliveryBuffer(copy.put(), nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    BYTE* from = nullptr;
    BYTE* to = nullptr;
    sample->GetPointer(&from);
    copy->GetPointer(&to);
    const LONG length = sample->GetActualDataLength();
    std::memcpy(to, from, static_cast<std::size_t>(length));
    copy->SetActualDataLength(length);
    return out.Deliver(copy.get());
}

HRESULT TestConverterFilter::InPin::EndOfStream()
{
    const HRESULT hr = CBaseInputPin::EndOfStream();
    return hr == S_OK ? m_converter->m_out->DeliverEndOfStream() : hr;
}

TestConverterFilter::OutPin::OutPin(TestConverterFilter* filter, HRESULT* phr)
    : CBaseOutputPin(L"Test converter output", filter, filter->pStateLock(), phr, L"Out"), m_converter(filter)
{
}

HRESULT TestConverterFilter::OutPin::CheckMediaType(const MediaType* type)
{
    if (!m_converter->m_in->IsConnected())
        return VFW_E_NOT_CONNECTED;
    return MediaTypesEqual(type->get(), m_converter->OutputType().get()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TestConverterFilter::OutPin::GetMediaType(int position, MediaType* type)
{
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0 || !m_converter->m_in->IsConnected())
        return VFW_S_NO_MORE_ITEMS;
    *type = m_converter->OutputType();
    return S_OK;
}

HRESULT TestConverterFilter::OutPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    ALLOCATOR_PROPERTIES request = *props;
    request.cBuffers = 2;
    request.cbBuffer = static_cast<LONG>(m_converter->m_in->CurrentMediaType()->lSampleSize);
    ALLOCATOR_PROPERTIES actual{};
    return allocator->SetProperties(&request, &actual);
}

TestConverterFilter::TestConverterFilter(const GUID& from, const GUID& to)
    : CBaseFilter(L"Test Converter", &m_lock, CLSID_TestConverter), m_from(from), m_to(to)
{
    HRESULT hr = S_OK;
    m_in = std::make_unique<InPin>(this, &hr);
    m_out = std::make_unique<OutPin>(this, &hr);
}

TestConverterFilter::~TestConverterFilter() = default;

CBasePin* TestConverterFilter::GetPin(int n)
{
    if (n == 0)
        return m_in.get();
    if (n == 1)
        return m_out.get();
    return nullptr;
}

MediaType TestConverterFilter::OutputType()
{
    MediaType type = m_in->CurrentMediaType();
    type->subtype = m_to;
    return type;
}

ClassFactory TestConverterFilter::Factory(const GUID& from, const GUID& to)
{
    return [from, to](REFIID iid, void** object) -> HRESULT {
        ComPtr<TestConverterFilter> made = MakeCom<TestConverterFilter>(from, to);
        return made->QueryInterface(iid, object);
    };
}

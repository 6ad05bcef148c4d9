// The transform filter base: pins and the per-sample path.
#include "platform/media/filters/TransformFilter.h"

#include "platform/media/filters/TransformOutputPin.h"
#include "platform/media/graph/MediaSample.h"

// Runs the per-sample path of a converter: Receive takes an empty buffer from the output pin, has
// the derived class's Transform fill it, stamps it with the input sample's properties and delivers
// it. The output pin is built before the input pin because the input pin's constructor is given a
// pointer to it.
CTransformFilter::CTransformFilter(LPCWSTR name, REFCLSID clsid) : CBaseFilter(name, &m_csFilter, clsid)
{
    m_output = std::make_unique<CTransformOutputPin>(this, &m_csFilter);
    m_input = std::make_unique<CPassThroughInputPin>(L"Transform Input", this, &m_csFilter, this, m_output.get());
}

CTransformFilter::~CTransformFilter() = default;

CBasePin* CTransformFilter::GetPin(int n)
{
    if (n == 0)
        return m_input.get();
    if (n == 1)
        return m_output.get();
    return nullptr;
}

HRESULT CTransformFilter::Receive(IMediaSample* sample)
{
    // Held until Deliver returns, so samples are converted and delivered one at a time.
    CAutoLock lock(&m_csReceive);
    if (!m_output->IsConnected())
        return S_OK; // nothing downstream: the sample is consumed
    ComPtr<IMediaSample> out;
    HRESULT hr = m_output->GetDeliveryBuffer(out.put(), nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    hr = Transform(sample, out.get());
    if (hr == S_FALSE)
        return S_OK; // a dropped frame does not end the stream
    if (FAILED(hr))
        return hr;
    CopySampleProperties(sample, out.get());
    return m_output->Deliver(out.get());
}

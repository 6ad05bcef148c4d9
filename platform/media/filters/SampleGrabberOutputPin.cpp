// CSampleGrabberOutputPin: the Sample Grabber's output, which passes samples on unchanged.
#include "platform/media/filters/SampleGrabberOutputPin.h"

#include <algorithm>

#include "platform/media/filters/SampleGrabberFilter.h"
#include "platform/media/graph/MediaSample.h"

// Ties the type and buffers of the downstream connection to those of the input pin. Allocator
// negotiation settles m_shared, and the later calls branch on it: streaming forwards either the
// incoming sample or a copy, while activation and disconnection leave a shared allocator alone.
// The input must therefore be connected before this pin can agree on a type.
CSampleGrabberOutputPin::CSampleGrabberOutputPin(CSampleGrabberFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseOutputPin(L"Sample Grabber output", filter, lock, phr, L"Output"), m_grabber(filter)
{
}

HRESULT CSampleGrabberOutputPin::CheckMediaType(const MediaType* type)
{
    if (!type)
        return E_POINTER;
    CPassThroughInputPin& in = m_grabber->Input();
    if (!in.IsConnected())
        return VFW_E_NOT_CONNECTED;
    return MediaTypesEqual(in.CurrentMediaType().get(), type->get()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CSampleGrabberOutputPin::GetMediaType(int position, MediaType* type)
{
    if (!type)
        return E_POINTER;
    if (position < 0)
        return E_INVALIDARG;
    CPassThroughInputPin& in = m_grabber->Input();
    // The end-of-list code is a success code, so a caller has to compare with S_OK before reading
    // type, which is left unwritten here.
    if (position > 0 || !in.IsConnected())
        return VFW_S_NO_MORE_ITEMS;
    *type = in.CurrentMediaType();
    return S_OK;
}

HRESULT CSampleGrabberOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator)
{
    if (!pin || !allocator)
        return E_POINTER;
    *allocator = nullptr;
    // Cleared first, so a refused or absent upstream allocator leaves the pin in copying mode
    // whatever an earlier connection chose.
    m_shared = false;
    if (IMemAllocator* upstream = m_grabber->Input().Allocator()) {
        if (SUCCEEDED(pin->NotifyAllocator(upstream, FALSE))) {
            m_shared = true;
            // The caller receives a reference of its own through the out parameter.
            upstream->AddRef();
            *allocator = upstream;
            return S_OK;
        }
    }
    return CBaseOutputPin::DecideAllocator(pin, allocator);
}

HRESULT CSampleGrabberOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    // Copies need room for the largest sample upstream can send.
    ALLOCATOR_PROPERTIES upstream{};
    if (IMemAllocator* in = m_grabber->Input().Allocator())
        in->GetProperties(&upstream);
    // With an upstream buffer of 4096, a sample size of 6000 and a downstream request of 0, needed
    // is 6000. The 1 keeps the request above zero when all three are 0.
    const LONG needed = std::max({upstream.cbBuffer, static_cast<LONG>(m_mt->lSampleSize), props->cbBuffer, LONG{1}});
    ALLOCATOR_PROPERTIES request = *props;
    request.cbBuffer = needed;
    request.cBuffers = std::max({props->cBuffers, upstream.cBuffers, LONG{1}});
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(&request, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator can succeed yet grant less than was asked, so the granted size decides.
    return actual.cbBuffer >= needed ? S_OK : E_FAIL;
}

HRESULT CSampleGrabberOutputPin::BreakConnect()
{
    if (m_shared) {
        // The allocator belongs to the upstream connection: leave its commit alone.
        m_pAllocator = nullptr;
        m_shared = false;
    }
    return CBaseOutputPin::BreakConnect();
}

HRESULT CSampleGrabberOutputPin::Active() { return m_shared ? S_OK : CBaseOutputPin::Active(); }
HRESULT CSampleGrabberOutputPin::Inactive() { return m_shared ? S_OK : CBaseOutputPin::Inactive(); }

HRESULT CSampleGrabberOutputPin::PassOn(IMediaSample* sample)
{
    if (m_shared)
        return Deliver(sample);
    ComPtr<IMediaSample> copy;
    HRESULT hr = GetDeliveryBuffer(copy.put(), nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    hr = CopySample(sample, copy.get());
    // A failed copy ends here, so a partly filled sample does not go downstream.
    if (FAILED(hr))
        return hr;
    return Deliver(copy.get());
}

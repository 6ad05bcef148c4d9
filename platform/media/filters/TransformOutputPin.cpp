// The transform filter's output pin.
#include "platform/media/filters/TransformOutputPin.h"

#include <algorithm>

#include "platform/media/filters/TransformFilter.h"

// Negotiates the transform filter's downstream connection from the input's current type, so the
// input must be connected first. The filter both lists the candidate types and checks them; once
// one is agreed, CompleteConnect has the filter prepare its conversion, and DecideBufferSize sizes
// the buffers from the agreed type.
CTransformOutputPin::CTransformOutputPin(CTransformFilter* filter, CCritSec* lock)
    : CBaseOutputPin(L"Transform Output", filter, lock, nullptr, L"Output"), m_transform(filter)
{
}

HRESULT CTransformOutputPin::CheckConnect(IPin* pin)
{
    if (!m_transform->Input().IsConnected())
        return E_UNEXPECTED;
    return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformOutputPin::CheckMediaType(const MediaType* type)
{
    if (!type)
        return E_POINTER;
    CPassThroughInputPin& in = m_transform->Input();
    if (!in.IsConnected())
        return E_UNEXPECTED;
    return m_transform->CheckTransform(in.CurrentMediaType(), *type);
}

HRESULT CTransformOutputPin::GetMediaType(int position, MediaType* type)
{
    if (!type)
        return E_POINTER;
    if (position < 0)
        return E_INVALIDARG;
    CPassThroughInputPin& in = m_transform->Input();
    if (!in.IsConnected())
        return VFW_S_NO_MORE_ITEMS;
    return m_transform->GetOutputType(in.CurrentMediaType(), position, type);
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* receivePin)
{
    // Comes before the base class completes the connection, so that a conversion that cannot be
    // set up makes the connection fail.
    const HRESULT hr = m_transform->SetTypes(m_transform->Input().CurrentMediaType(), m_mt);
    if (FAILED(hr))
        return hr;
    return CBaseOutputPin::CompleteConnect(receivePin);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    if (!allocator || !props)
        return E_POINTER;
    // A size above the LONG range turns negative here and is refused like a zero one.
    const LONG bytes = static_cast<LONG>(m_mt->lSampleSize);
    if (bytes <= 0)
        return VFW_E_SIZENOTSET;
    // For a 614400-byte frame, a request of 1 buffer of 0 bytes with alignment 0 becomes 2 buffers
    // of 614400 bytes with alignment 1.
    props->cBuffers = std::max<LONG>(props->cBuffers, 2);
    props->cbBuffer = std::max(props->cbBuffer, bytes);
    props->cbAlign = std::max<LONG>(props->cbAlign, 1);
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(props, &actual);
    if (FAILED(hr))
        return hr;
    return actual.cbBuffer < bytes ? E_FAIL : S_OK;
}

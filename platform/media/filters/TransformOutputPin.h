// The output pin of a transform filter: offers the outputs of the connected input.
#pragma once

#include "platform/media/graph/BaseOutputPin.h"

class CTransformFilter;

class CTransformOutputPin final : public CBaseOutputPin {
public:
    CTransformOutputPin(CTransformFilter* filter, CCritSec* lock);

    // Nothing is offered or taken until the input is connected.
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CheckMediaType(const MediaType* type) override;
    HRESULT GetMediaType(int position, MediaType* type) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    // Enough buffers of one output frame each (the type's sample size).
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;

private:
    CTransformFilter* m_transform;
};

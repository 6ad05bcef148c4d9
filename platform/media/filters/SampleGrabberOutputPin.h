// CSampleGrabberOutputPin: the Sample Grabber's output, which passes samples on unchanged.
#pragma once

#include "platform/media/graph/BaseOutputPin.h"

class CSampleGrabberFilter;

// Offers exactly the input's connection type. At connection it hands the downstream pin the
// allocator the upstream pin chose, so samples go through without a copy; a downstream pin
// that refuses it gets an allocator of this pin's own and each sample is copied.
class CSampleGrabberOutputPin final : public CBaseOutputPin {
public:
    CSampleGrabberOutputPin(CSampleGrabberFilter* filter, CCritSec* lock, HRESULT* phr);

    HRESULT CheckMediaType(const MediaType* type) override;
    HRESULT GetMediaType(int position, MediaType* type) override;
    HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    HRESULT BreakConnect() override;
    // The upstream pin commits and decommits a shared allocator.
    HRESULT Active() override;
    HRESULT Inactive() override;

    // On the streaming thread: delivers the sample itself, or a copy in copying mode.
    HRESULT PassOn(IMediaSample* sample);

private:
    CSampleGrabberFilter* m_grabber;
    bool m_shared = false;
};

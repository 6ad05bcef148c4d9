// CTransformFilter: the base of converters: one input, one output with an allocator of its own.
#pragma once

#include <memory>

#include "platform/media/filters/PassThroughInputPin.h"
#include "platform/media/graph/BaseFilter.h"
#include "platform/media/graph/MediaType.h"

class CTransformOutputPin;

// Holds the filter's locks so that they are made before and go after the filter base.
struct CTransformFilterLocks {
    CCritSec m_csFilter;
    CCritSec m_csReceive; // held while a sample is transformed
};

// A derived converter says which input it takes, which outputs it makes from the connected
// input, how big the output buffers are, and how one sample becomes another. Each input
// sample gives one output sample with the same times and flags.
class CTransformFilter : private CTransformFilterLocks, public CBaseFilter, public CPassThroughInputPin::Owner {
public:
    CTransformFilter(LPCWSTR name, REFCLSID clsid);

    // Whether the input pin takes this type.
    HRESULT CheckInputType(const MediaType& in) override = 0;
    // Whether this output can be made from this input.
    virtual HRESULT CheckTransform(const MediaType& in, const MediaType& out) = 0;
    // Output types by position for the connected input type; VFW_S_NO_MORE_ITEMS past the end.
    virtual HRESULT GetOutputType(const MediaType& in, int position, MediaType* out) = 0;
    // Both pins are connected with these types: prepare what the conversion needs (never per frame).
    virtual HRESULT SetTypes(const MediaType& in, const MediaType& out) = 0;
    // Fills out from in on the streaming thread: S_OK delivers it, S_FALSE drops the frame.
    virtual HRESULT Transform(IMediaSample* in, IMediaSample* out) = 0;

    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override;

    // On the streaming thread, from the input pin.
    HRESULT Receive(IMediaSample* sample) override;
    CPassThroughInputPin& Input() { return *m_input; }
    CTransformOutputPin& Output() { return *m_output; }

protected:
    ~CTransformFilter() override;

private:
    std::unique_ptr<CPassThroughInputPin> m_input;
    std::unique_ptr<CTransformOutputPin> m_output;
};

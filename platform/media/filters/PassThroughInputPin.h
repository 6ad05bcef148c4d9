// CPassThroughInputPin: the input of a one-in, one-out filter, passing the stream on through it.
#pragma once

#include "platform/media/graph/BaseInputPin.h"
#include "platform/media/graph/BaseOutputPin.h"

// The pin "Input": it takes the types its filter allows and hands the filter each sample that
// the streaming state lets through; end of stream, flushes and new segments go on to the
// filter's output pin while that is connected.
class CPassThroughInputPin final : public CBaseInputPin {
public:
    // What the pin asks of the filter it belongs to.
    class Owner {
    public:
        // Whether the input takes this type.
        virtual HRESULT CheckInputType(const MediaType& type) = 0;
        // On the streaming thread: the filter's work on a sample and its delivery downstream.
        virtual HRESULT Receive(IMediaSample* sample) = 0;

    protected:
        ~Owner() = default;
    };

    // The owner and the output pin belong to the filter, which outlives its pins.
    CPassThroughInputPin(LPCWSTR objectName, CBaseFilter* filter, CCritSec* lock, Owner* owner, CBaseOutputPin* output);

    HRESULT CheckMediaType(const MediaType* type) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

private:
    Owner* m_owner;
    CBaseOutputPin* m_output;
};

// CSampleGrabberInputPin: the Sample Grabber's input, which takes any type the filter allows.
#pragma once

#include "platform/media/graph/BaseInputPin.h"

class CSampleGrabberFilter;

class CSampleGrabberInputPin final : public CBaseInputPin {
public:
    CSampleGrabberInputPin(CSampleGrabberFilter* filter, CCritSec* lock, HRESULT* phr);

    HRESULT CheckMediaType(const MediaType* type) override;
    // On the streaming thread: hands the sample to the filter (callback, then downstream).
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

private:
    CSampleGrabberFilter* m_grabber;
};

// A stand-in Sample Grabber: an input and an output pin, and the callback it was given.
#pragma once

#include "platform/media/filters/SampleGrabberInterfaces.h"
#include "tests/fakes/StandInFilterBase.h"

class StandInGrabber final : public StandInFilterBase<ISampleGrabber> {
public:
    StandInGrabber()
    {
        input = AddPin(PINDIR_INPUT);
        output = AddPin(PINDIR_OUTPUT);
    }

    StandInPin* input;
    StandInPin* output;
    bool givesSampleGrabber = true;
    HRESULT setCallbackStatus = S_OK;
    ISampleGrabberCB* callback = nullptr; // not owned, as the grabber keeps no reference
    LONG callbackMode = -1;
    bool mediaTypeSet = false;
    bool bufferSamples = false;

    HRESULT QueryInterface(REFIID iid, void** object) override;

    HRESULT SetOneShot(BOOL) override { return S_OK; }
    HRESULT SetMediaType(const AM_MEDIA_TYPE*) override;
    HRESULT GetConnectedMediaType(AM_MEDIA_TYPE*) override { return VFW_E_NOT_CONNECTED; }
    HRESULT SetBufferSamples(BOOL buffer) override;
    HRESULT GetCurrentBuffer(LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetCurrentSample(IMediaSample**) override { return E_NOTIMPL; }
    HRESULT SetCallback(ISampleGrabberCB* cb, LONG mode) override;
};

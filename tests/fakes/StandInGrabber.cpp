// A stand-in Sample Grabber that records how it was set up.
#include "tests/fakes/StandInGrabber.h"

// Answers the setup calls by recording them for a test to read back; of the media type, only that
// one was set. Clearing givesSampleGrabber hides that interface, and a failing setCallbackStatus
// leaves the recorded callback and mode unchanged.
HRESULT StandInGrabber::QueryInterface(REFIID iid, void** object)
{
    if (iid == ISampleGrabber::kIid && !givesSampleGrabber) {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    return QueryListed(iid, object);
}

HRESULT StandInGrabber::SetMediaType(const AM_MEDIA_TYPE*)
{
    mediaTypeSet = true;
    return S_OK;
}

HRESULT StandInGrabber::SetBufferSamples(BOOL buffer)
{
    bufferSamples = buffer != FALSE;
    return S_OK;
}

HRESULT StandInGrabber::SetCallback(ISampleGrabberCB* cb, LONG mode)
{
    if (FAILED(setCallbackStatus))
        return setCallbackStatus;
    callback = cb;
    callbackMode = mode;
    return S_OK;
}

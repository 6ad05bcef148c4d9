// CSampleGrabberFilter: the Sample Grabber, an in-place filter that shows each sample to a callback.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/Mutex.h"
#include "platform/media/filters/PassThroughInputPin.h"
#include "platform/media/filters/SampleGrabberInterfaces.h"
#include "platform/media/filters/SampleGrabberOutputPin.h"
#include "platform/media/graph/BaseFilter.h"

// Pins: 0 "Input", 1 "Output". The callback runs on the streaming thread with the sample
// time in seconds; SetCallback waits for a callback under way, so after it returns the old
// callback is not called again. The grabber keeps no reference to the callback.
class CSampleGrabberFilter final : public CBaseFilter, public ISampleGrabber, public CPassThroughInputPin::Owner {
public:
    CSampleGrabberFilter();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }

    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override;

    HRESULT Pause() override EXCLUDES(m_grabLock);

    // ISampleGrabber
    HRESULT SetOneShot(BOOL oneShot) override EXCLUDES(m_grabLock);
    HRESULT SetMediaType(const AM_MEDIA_TYPE* type) override EXCLUDES(m_grabLock);
    HRESULT GetConnectedMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT SetBufferSamples(BOOL buffer) override EXCLUDES(m_grabLock);
    HRESULT GetCurrentBuffer(LONG* size, LONG* buffer) override EXCLUDES(m_grabLock);
    // Not given: holding a pool sample would starve the stream that delivers it.
    HRESULT GetCurrentSample(IMediaSample** sample) override;
    HRESULT SetCallback(ISampleGrabberCB* callback, LONG mode) override EXCLUDES(m_grabLock);

    // Whether the input takes this type: the restriction SetMediaType set, or without one any
    // type but compressed (MJPEG) video.
    HRESULT CheckInputType(const MediaType& type) override EXCLUDES(m_grabLock);
    // On the streaming thread: callback, copy, then downstream.
    HRESULT Receive(IMediaSample* sample) override EXCLUDES(m_grabLock);
    CPassThroughInputPin& Input() { return *m_input; }
    CSampleGrabberOutputPin& Output() { return *m_output; }

private:
    ~CSampleGrabberFilter() override;

    CCritSec m_lock;
    std::unique_ptr<CPassThroughInputPin> m_input;
    std::unique_ptr<CSampleGrabberOutputPin> m_output;

    Mutex m_grabLock; // callback, mode, one-shot and buffered copy; held during the callback
    MediaType m_restriction GUARDED_BY(m_grabLock);
    ISampleGrabberCB* m_callback GUARDED_BY(m_grabLock) = nullptr;
    LONG m_mode GUARDED_BY(m_grabLock) = 0;
    bool m_oneShot GUARDED_BY(m_grabLock) = false;
    bool m_shotTaken GUARDED_BY(m_grabLock) = false;
    bool m_bufferSamples GUARDED_BY(m_grabLock) = false;
    bool m_haveBuffer GUARDED_BY(m_grabLock) = false;
    std::vector<BYTE> m_buffer GUARDED_BY(m_grabLock); // grows to the largest sample, then is reused
    LONG m_bufferLength GUARDED_BY(m_grabLock) = 0;
};

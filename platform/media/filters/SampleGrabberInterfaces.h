// The Sample Grabber's control interface and the callback it calls for every sample.
#pragma once

#include "platform/media/graph/GraphInterfaces.h"

struct ISampleGrabberCB : IUnknown {
    static constexpr IID kIid = MakeGuid("DB8A00E7-DA4D-47E0-8B43-6FED6E941117");
    using BaseInterface = IUnknown;
    // Mode 0: the sample itself, on the streaming thread.
    virtual HRESULT SampleCB(double sampleTime, IMediaSample* sample) = 0;
    // Mode 1: the sample's bytes and the length actually delivered, on the streaming thread.
    virtual HRESULT BufferCB(double sampleTime, BYTE* buffer, LONG length) = 0;
};

struct ISampleGrabber : IUnknown {
    static constexpr IID kIid = MakeGuid("AEB82BF8-4F0A-4412-BCE2-96164E26BCE8");
    using BaseInterface = IUnknown;
    virtual HRESULT SetOneShot(BOOL oneShot) = 0;
    // Restricts the types the grabber accepts (major type, and subtype and format type when set).
    virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT GetConnectedMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT SetBufferSamples(BOOL buffer) = 0;
    virtual HRESULT GetCurrentBuffer(LONG* size, LONG* buffer) = 0;
    virtual HRESULT GetCurrentSample(IMediaSample** sample) = 0;
    // The grabber does not keep a reference to the callback: it must outlive the graph's run.
    virtual HRESULT SetCallback(ISampleGrabberCB* callback, LONG mode) = 0;
};

inline constexpr IID IID_ISampleGrabber = ISampleGrabber::kIid;
inline constexpr IID IID_ISampleGrabberCB = ISampleGrabberCB::kIid;
inline constexpr CLSID CLSID_SampleGrabber = MakeGuid("5C69BE94-34D9-4B37-839C-307741E6B20F");

// CSourceStream: a source output pin whose worker thread fills and delivers samples.
#pragma once

#include "platform/media/filters/AMThread.h"
#include "platform/media/filters/Source.h"
#include "platform/media/graph/BaseOutputPin.h"

// A derived pin gives FillBuffer, the one-argument GetMediaType and DecideBufferSize.
// - Its media-type list has one entry: position 0 is GetMediaType(AM_MEDIA_TYPE*), above 0
//   VFW_S_NO_MORE_ITEMS, below 0 E_INVALIDARG; a proposed type is accepted only when equal to
//   it in major type, subtype, format type and every format byte (CheckMediaType).
// - DecideBufferSize is handed the downstream pin's requirements, alignment at least 1.
// - Pause or run of a connected pin commits the allocator and starts the thread (object model
//   initialised on it). The thread loops: an empty sample (none: wait 1 ms, retry);
//   FillBuffer; S_OK delivers it and a refused delivery ends the loop; S_FALSE ends the stream
//   with end-of-stream; an error ends it with EC_ERRORABORT (param1 the error), then end-of-stream.
// - Stop decommits the allocator, then ends and joins the thread: no sample is delivered after.
// FillBuffer runs on the worker thread, without the state lock. One that waits on outside
// input waits on RequestEvent() too and gives up when it fires: a fill that did not give S_OK
// while a stop or exit waits is neither an error nor the end of the stream.
class CSourceStream : public CAMThread, public CBaseOutputPin {
public:
    // Joins filter's pin list; *phr is S_OK or E_OUTOFMEMORY from that.
    CSourceStream(LPCWSTR objectName, HRESULT* phr, CSource* filter, LPCWSTR pinName);
    ~CSourceStream() override;

    // Writes one sample: S_OK to deliver it, S_FALSE to end the stream, a failure to abort it.
    virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
    // Fills in the pin's one media type. type arrives empty (zeroed, owning nothing); give it
    // a format block with AllocFormatBuffer.
    virtual HRESULT GetMediaType(AM_MEDIA_TYPE* type) = 0;

    HRESULT GetMediaType(int position, MediaType* type) override;
    HRESULT CheckMediaType(const MediaType* type) override;
    HRESULT Active() override;
    HRESULT Inactive() override;

    // Thread steps around the loop; each succeeds at once unless overridden.
    virtual HRESULT OnThreadCreate() { return S_OK; }
    virtual HRESULT OnThreadDestroy() { return S_OK; }
    virtual HRESULT OnThreadStartPlay() { return S_OK; }
    // The delivery loop; returns when a request arrives or the stream ends.
    virtual HRESULT DoBufferProcessingLoop();

    enum Command : DWORD { CMD_INIT, CMD_PAUSE, CMD_RUN, CMD_STOP, CMD_EXIT };

protected:
    DWORD ThreadProc() override;

    CSource* m_pSourceFilter;
};

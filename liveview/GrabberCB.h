// The Sample Grabber's callback: turns each packed YUY2 sample into a planar 4:2:0 frame buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "liveview/FrameFileSink.h"
#include "liveview/FrameStreamSink.h"
#include "liveview/PictureKeeper.h"
#include "platform/base/Mutex.h"
#include "platform/media/filters/SampleGrabberInterfaces.h"

// Embedded in the camera view and living as long as it: the reference count is not kept.
// BufferCB runs on the streaming thread and reads the frame fields without a lock, so the view
// changes them (AllocateFrame) only while no graph exists.
class CGrabberCB final : public ISampleGrabberCB {
public:
    CGrabberCB() = default;
    ~CGrabberCB();
    CGrabberCB(const CGrabberCB&) = delete;
    CGrabberCB& operator=(const CGrabberCB&) = delete;

    // Stores this object for IUnknown and ISampleGrabberCB, without counting a reference.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SampleCB(double sampleTime, IMediaSample* sample) override;
    // Converts the rows the buffer holds (rows of whole pixel pairs: an odd width's row ends
    // with a padding pixel) into the frame and hands the frame to the sinks. An odd width keeps
    // the last pixel's luma and drops its chroma, as the chroma planes hold whole pairs only.
    HRESULT BufferCB(double sampleTime, BYTE* buffer, LONG length) override;

    // Takes the session's size and replaces the frame buffer with an uncleared one of
    // (width x height x 3) / 2 bytes; none when that size is negative or out of range.
    void AllocateFrame(LONG width, LONG height);
    // Frees the frame buffer; width and height stay.
    void FreeFrame() { m_pFrame.reset(); }

    const BYTE* Frame() const { return m_pFrame.get(); }
    LONG Width() const { return m_nWidth; }
    LONG Height() const { return m_nHeight; }
    // Bytes of the frame buffer, as handed to the sinks.
    LONG FrameBytes() const;

    // The file sink is borrowed; the stream sink is owned and deleted when cleared. Either may
    // change while a graph runs: BufferCB hands a frame to the sinks under a lock these take,
    // so once a call returns the old sink is no longer being called.
    void SetFileSink(FrameFileSink* sink);
    FrameFileSink* FileSink() const;
    void SetStreamSink(std::unique_ptr<FrameStreamSink> sink);
    FrameStreamSink* StreamSink() const;
    void ClearStreamSink();
    // Borrowed: keeps each delivered frame for Save Picture. Set and cleared while no graph runs.
    void SetPictureKeeper(PictureKeeper* keeper) { m_pPictureKeeper = keeper; }

    // Samples handed to BufferCB since the count was last reset (any thread may read it).
    std::uint64_t FramesReceived() const { return m_framesReceived.load(std::memory_order_relaxed); }
    void ResetFramesReceived() { m_framesReceived.store(0); }

private:
    mutable Mutex m_sinkLock;
    FrameFileSink* m_pFileSink GUARDED_BY(m_sinkLock) = nullptr;
    std::unique_ptr<FrameStreamSink> m_pStreamSink GUARDED_BY(m_sinkLock);
    std::unique_ptr<BYTE[]> m_pFrame;
    LONG m_nWidth = 0;
    LONG m_nHeight = 0;
    PictureKeeper* m_pPictureKeeper = nullptr;
    std::atomic<std::uint64_t> m_framesReceived{0};
};

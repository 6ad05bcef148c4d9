// The Sample Grabber's callback: turns each packed YUY2 sample into a planar 4:2:0 frame buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "liveview/FrameFileSink.h"
#include "liveview/FrameStreamSink.h"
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

    // The file sink is borrowed; the stream sink is owned and deleted when cleared.
    void SetFileSink(FrameFileSink* sink) { m_pFileSink = sink; }
    FrameFileSink* FileSink() const { return m_pFileSink; }
    void SetStreamSink(std::unique_ptr<FrameStreamSink> sink) { m_pStreamSink = std::move(sink); }
    FrameStreamSink* StreamSink() const { return m_pStreamSink.get(); }
    void ClearStreamSink() { m_pStreamSink.reset(); }

private:
    FrameFileSink* m_pFileSink = nullptr;
    std::unique_ptr<FrameStreamSink> m_pStreamSink;
    std::unique_ptr<BYTE[]> m_pFrame;
    LONG m_nWidth = 0;
    LONG m_nHeight = 0;
};

// CPushPin: the simulator's output pin, raw frames from a file or a UDP port as time-stamped YUY2.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/framework/File.h"
#include "platform/media/filters/SourceStream.h"
#include "platform/media/graph/CritSec.h"
#include "platform/media/graph/MediaType.h"
#include "platform/media/graph/SourceStatistics.h"
#include "simulator/RawFrameLayout.h"
#include "simulator/RawVideoSettings.h"

class CPushSource;
class CUdpRecvSocket;
class RtpReceiver;

class CPushPin : public CSourceStream {
public:
    // Output pin "Out" of filter. UDP mode when settings.port is not 0, else file mode; an RTP
    // stream or a YUV4MPEG2 file when settings.source says so. *phr ends as a failure when the
    // file cannot be opened (its error as a system-facility status), the receiver cannot be
    // set up or memory is short; the pin is then unusable. UI thread.
    CPushPin(HRESULT* phr, CPushSource* filter, const RawVideoSettings& settings);
    ~CPushPin() override;

    // Back to the first frame (file mode) and to time 0. Only while not streaming.
    void Rewind();

    // The one media type: YUY2 in a VIDEOINFOHEADER of the settings' size and rate.
    HRESULT GetMediaType(AM_MEDIA_TYPE* type) override;
    using CSourceStream::GetMediaType;
    // 2 buffers unless downstream asks for a count; each of one YUY2 frame (biSizeImage).
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    // One frame: read (file) or copied (UDP), converted into the sample, stamped. An RTP frame
    // is awaited and stamped with its hand-over on the graph's clock. Worker thread.
    HRESULT FillBuffer(IMediaSample* sample) override;
    // The pin never changes its rate: every quality message is refused.
    HRESULT Notify(IBaseFilter* self, Quality q) override;

    // Converts one raw frame (layout named by fourCC) to packed YUY2 rows of whole pixel pairs.
    static void ConvertToYUY2(BYTE* destination, const BYTE* source, int width, int height, const std::string& fourCC);

    const VIDEOINFOHEADER& VideoInfo() const { return m_vih; }
    int FrameSize() const { return m_nFrameSize; }
    bool IsUdpMode() const { return m_pSocket != nullptr; }
    // The RTP receiver, borrowed, or null.
    RtpReceiver* Rtp() const { return m_pRtp.get(); }
    // The totals of this pin's source so far. Any thread.
    void GetStatistics(SourceStatistics& statistics) const;

private:
    bool OpenY4m(const RawVideoSettings& settings, RawLayout& layout, int& width, int& height,
                 std::int64_t& frameDuration, HRESULT* phr);
    void FillVideoInfo(int width, int height, std::int64_t frameDuration, RawLayout layout);
    bool StartReceiver(const RawVideoSettings& settings, HRESULT* phr);
    // The next frame of the raw file into m_pBuf, from the start again at its end; false when
    // a stop cut the read short.
    bool ReadRawFrame(int stopEvent) REQUIRES(m_csFrame);
    // One YUV4MPEG2 frame (its FRAME line skipped) into m_pBuf; false at the end of the file
    // or a broken frame header.
    bool ReadY4mFrame(int stopEvent) REQUIRES(m_csFrame);
    bool ReadFileFrame(int stopEvent) REQUIRES(m_csFrame);
    HRESULT FillRtpFrame(BYTE* data, IMediaSample* sample) REQUIRES(m_csFrame);
    void ReportReadError(int error) REQUIRES(m_csFrame);

    int m_nHead = 0;
    std::string m_strFourCC;
    VIDEOINFOHEADER m_vih{};
    int m_nFrameSize = 0;
    std::unique_ptr<BYTE[]> m_pBuf;
    CFile m_rawFile GUARDED_BY(m_csFrame);
    std::unique_ptr<CUdpRecvSocket> m_pSocket;
    int m_nFrameCount GUARDED_BY(m_csFrame) = 0;
    // Held while a frame is read, converted and stamped.
    CCritSec m_csFrame;
    RawFrameLayout m_layout;
    bool m_bReadFailing GUARDED_BY(m_csFrame) = false; // a read error was reported and no good read came since

    FrameSource m_source = FrameSource::Raw;
    std::unique_ptr<RtpReceiver> m_pRtp;
    // RTP hand-over: the earliest stream time the rate lets the next frame go, and the last start.
    REFERENCE_TIME m_rtpDue GUARDED_BY(m_csFrame) = 0;
    REFERENCE_TIME m_rtpLastStart GUARDED_BY(m_csFrame) = -1;
    std::atomic<std::uint64_t> m_framesDelivered{0};
    std::atomic<std::uint64_t> m_framesRead{0};
    std::atomic<std::uint64_t> m_loops{0};
};

// CPushPin: the simulator's output pin, raw frames from a file or a UDP port as time-stamped YUY2.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/framework/File.h"
#include "platform/media/filters/SourceStream.h"
#include "platform/media/graph/CritSec.h"
#include "platform/media/graph/MediaType.h"
#include "simulator/RawFrameLayout.h"
#include "simulator/RawVideoSettings.h"

class CPushSource;
class CUdpRecvSocket;

class CPushPin : public CSourceStream {
public:
    // Output pin "Out" of filter. UDP mode when settings.port is not 0, else file mode. *phr
    // ends as a failure when the file cannot be opened (its error as a system-facility status),
    // the receiver cannot be set up or memory is short; the pin is then unusable. UI thread.
    CPushPin(HRESULT* phr, CPushSource* filter, const RawVideoSettings& settings);
    ~CPushPin() override;

    // Back to the first frame (file mode) and to time 0. Only while not streaming.
    void Rewind();

    // The one media type: YUY2 in a VIDEOINFOHEADER of the settings' size and rate.
    HRESULT GetMediaType(AM_MEDIA_TYPE* type) override;
    using CSourceStream::GetMediaType;
    // 2 buffers unless downstream asks for a count; each of one YUY2 frame (biSizeImage).
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    // One frame: read (file) or copied (UDP), converted into the sample, stamped. Worker thread.
    HRESULT FillBuffer(IMediaSample* sample) override;
    // The pin never changes its rate: every quality message is refused.
    HRESULT Notify(IBaseFilter* self, Quality q) override;

    // Converts one raw frame (layout named by fourCC) to packed YUY2 rows of whole pixel pairs.
    static void ConvertToYUY2(BYTE* destination, const BYTE* source, int width, int height, const std::string& fourCC);

    const VIDEOINFOHEADER& VideoInfo() const { return m_vih; }
    int FrameSize() const { return m_nFrameSize; }
    bool IsUdpMode() const { return m_pSocket != nullptr; }

private:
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
};

// The Sample Grabber's callback: turns each packed YUY2 sample into a planar 4:2:0 frame buffer.
#include "liveview/GrabberCB.h"

#include <cstddef>
#include <limits>
#include <utility>

#include "liveview/Yuy2Rows.h"

// Takes sample buffers on the streaming thread, converts them and feeds two sinks. BufferCB counts
// the sample, offers the packed bytes to the picture keeper, converts them into the buffer
// AllocateFrame made, and calls the sinks under m_sinkLock. Without a frame buffer the counting
// and keeping still happen, but the sinks get nothing.
CGrabberCB::~CGrabberCB() = default;

HRESULT CGrabberCB::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ISampleGrabberCB) {
        *object = static_cast<ISampleGrabberCB*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CGrabberCB::AddRef() { return 1; }

// A fixed nonzero answer: releasing a reference never destroys the object, whose lifetime is its
// owner's.
ULONG CGrabberCB::Release() { return 2; }

HRESULT CGrabberCB::SampleCB(double, IMediaSample*) { return E_NOTIMPL; }

void CGrabberCB::SetFileSink(FrameFileSink* sink)
{
    MutexLock lock(m_sinkLock);
    m_pFileSink = sink;
}

FrameFileSink* CGrabberCB::FileSink() const
{
    MutexLock lock(m_sinkLock);
    return m_pFileSink;
}

void CGrabberCB::SetStreamSink(std::unique_ptr<FrameStreamSink> sink)
{
    // Declared outside the locked block so the old sink is destroyed after the lock is released. A
    // sink's destructor may join a thread, and BufferCB must not wait for that.
    std::unique_ptr<FrameStreamSink> old;
    {
        MutexLock lock(m_sinkLock);
        old = std::exchange(m_pStreamSink, std::move(sink));
    }
}

FrameStreamSink* CGrabberCB::StreamSink() const
{
    MutexLock lock(m_sinkLock);
    return m_pStreamSink.get();
}

void CGrabberCB::ClearStreamSink() { SetStreamSink(nullptr); }

LONG CGrabberCB::FrameBytes() const
{
    if (m_nWidth <= 0 || m_nHeight <= 0)
        return 0;
    return static_cast<LONG>(std::int64_t{m_nWidth} * m_nHeight * 3 / 2);
}

void CGrabberCB::AllocateFrame(LONG width, LONG height)
{
    m_nWidth = width;
    m_nHeight = height;
    m_pFrame.reset();
    // Widened before multiplying, so the product cannot wrap before the range check: 1920x1080
    // gives 3,110,400 bytes.
    const std::int64_t bytes = std::int64_t{width} * height * 3 / 2;
    // The size is a signed 32-bit count; a size that does not fit gets no buffer at all.
    if (bytes < 0 || bytes > std::numeric_limits<LONG>::max()) {
        m_nWidth = 0;
        m_nHeight = 0;
        return;
    }
    m_pFrame = std::make_unique_for_overwrite<BYTE[]>(static_cast<std::size_t>(bytes));
}

HRESULT CGrabberCB::BufferCB(double sampleTime, BYTE* buffer, LONG length)
{
    m_framesReceived.fetch_add(1, std::memory_order_relaxed);
    if (m_pPictureKeeper && buffer && length > 0)
        m_pPictureKeeper->Keep(buffer, static_cast<std::size_t>(length));
    BYTE* frame = m_pFrame.get();
    if (!frame)
        return S_OK;
    const LONG frameBytes = FrameBytes();
    if (frameBytes > 0 && buffer && length > 0) {
        const std::size_t width = static_cast<std::size_t>(m_nWidth);
        const std::size_t c = width * static_cast<std::size_t>(m_nHeight);
        // Only rows delivered whole are converted; the rest of the frame keeps what it held.
        std::size_t rows = static_cast<std::size_t>(length) / yuy2_rows::RowBytes(width);
        // A buffer longer than the picture must not write past the planes.
        if (rows > static_cast<std::size_t>(m_nHeight))
            rows = static_cast<std::size_t>(m_nHeight);
        // The planes lie back to back: for 640x480, luma starts at 0, Cb at 307,200 and Cr at
        // 384,000.
        yuy2_rows::ConvertRows(buffer, width, rows, frame, frame + c, frame + c + c / 4);
    }
    MutexLock lock(m_sinkLock);
    if (m_pFileSink)
        m_pFileSink->Write(frame, static_cast<std::uint32_t>(frameBytes));
    if (m_pStreamSink) {
        // Send has no time parameter, so the time goes ahead of it, under the same lock and to the
        // same sink.
        m_pStreamSink->Stamp(sampleTime);
        m_pStreamSink->Send(frame, frameBytes, 0);
    }
    return S_OK;
}

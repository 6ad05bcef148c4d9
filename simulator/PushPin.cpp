// The simulator's pin: its media type and buffers, the frame source, the conversion and the stamps.
#include "simulator/PushPin.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <poll.h>

#include "platform/base/DebugOutput.h"
#include "platform/framework/MessageBox.h"
#include "simulator/PushSource.h"
#include "simulator/RawFrameConverter.h"
#include "simulator/RtpReceiver.h"
#include "simulator/UdpRecvSocket.h"
#include "simulator/Y4mHeader.h"

// Delivers YUY2 frames to the graph from a raw file, a Y4M file, a UDP socket or an RTP receiver.
// The constructor settles size, rate and layout first, because the socket, the receiver and the
// frame buffer are set up from them. Each FillBuffer call then holds m_csFrame while it gets one
// raw frame into m_pBuf, or borrows one from the receiver, converts it into the sample and stamps
// it. A failed construction leaves both m_pBuf and m_pRtp null, and the streaming calls refuse to
// work in that state. The delivery counters are atomics, so statistics can be read while the
// worker streams.
CPushPin::CPushPin(HRESULT* phr, CPushSource* filter, const RawVideoSettings& settings)
    : CSourceStream(L"Push Pin", phr, filter, L"Out"), m_source(settings.source)
{
    m_strFourCC = settings.fourCC.left(4).toStdString();
    int w = settings.width;
    int h = settings.height;
    const int fps = settings.fps;
    // The dialog keeps these in range; a source built without it must not divide by zero.
    if (w <= 0 || h <= 0 || fps <= 0) {
        *phr = E_INVALIDARG;
        return;
    }
    RawLayout layout = LayoutFromFourCC(m_strFourCC);
    // Durations are in units of 100 ns, so 30 fps becomes 333,333. A positive frameDuration wins
    // over fps, which can only state whole rates.
    std::int64_t frameDuration = settings.frameDuration > 0 ? settings.frameDuration : 10'000'000LL / fps;
    // A YUV4MPEG2 file plays by its own header, read again here: the file may have changed.
    if (m_source == FrameSource::Y4m && !OpenY4m(settings, layout, w, h, frameDuration, phr))
        return;
    // Must run before a source is set up: it fills m_layout, which the receiver takes, and
    // m_nFrameSize, which sizes the socket's frames and m_pBuf.
    FillVideoInfo(w, h, frameDuration, layout);

    if (m_source == FrameSource::Rtp) {
        if (!StartReceiver(settings, phr))
            return;
    } else if (settings.port != 0 && m_source == FrameSource::Raw) {
        try {
            m_pSocket = std::make_unique<CUdpRecvSocket>();
        } catch (const std::bad_alloc&) {
            OutputDebugString(std::string_view("Could not allocate m_pSocket\n"));
            *phr = E_OUTOFMEMORY;
            return;
        }
        if (!m_pSocket->Init(static_cast<unsigned>(settings.port), m_nFrameSize)) {
            m_pSocket.reset();
            OutputDebugString(std::string_view("Could not create m_pSocket\n"));
            *phr = E_OUTOFMEMORY;
            return;
        }
    } else if (m_source == FrameSource::Raw) {
        // Rewind and the restart at the end of the file both seek to this offset, so the leading
        // bytes are never shown as picture.
        m_nHead = settings.head;
        int error = 0;
        // An errno that maps to no failure status is replaced by E_FAIL, so a failed open cannot
        // look like success to the caller.
        if (!m_rawFile.Open(settings.fileName, CFile::modeRead, &error)) {
            const QString text = QStringLiteral("Can not read file: %1\n").arg(settings.fileName);
            OutputDebugString(std::string_view(text.toUtf8().constData()));
            AfxMessageBox(text.trimmed(), MB_OK);
            *phr = FAILED(HresultFromErrno(error)) ? HresultFromErrno(error) : E_FAIL;
            return;
        }
    }

    if (m_pRtp) {
        Rewind(); // the receiver's frames stand in for m_pBuf
        return;
    }
    try {
        m_pBuf = std::make_unique<BYTE[]>(static_cast<std::size_t>(m_nFrameSize)); // cleared
    } catch (const std::bad_alloc&) {
        OutputDebugString(std::string_view("Could not allocate m_pBuf\n"));
        *phr = E_OUTOFMEMORY;
        return;
    }
    // Needed even on a fresh file: OpenY4m has read a whole block, possibly into the pictures, and
    // a raw file still stands at byte 0, ahead of its head.
    Rewind();
}

void CPushPin::FillVideoInfo(int w, int h, std::int64_t frameDuration, RawLayout layout)
{
    m_vih.AvgTimePerFrame = frameDuration;
    // fps x w x h x 16 as the rate goes; a large stream's is kept within 32 bits.
    const std::int64_t bitRate = 10'000'000LL * w * h * 16 / std::max<std::int64_t>(frameDuration, 1);
    m_vih.dwBitRate = static_cast<DWORD>(std::min<std::int64_t>(bitRate, std::numeric_limits<DWORD>::max()));
    if (m_source == FrameSource::Raw && 10'000'000LL % frameDuration == 0)
        m_vih.dwBitRate = static_cast<DWORD>(10'000'000LL / frameDuration) * static_cast<DWORD>(w * h * 16);
    m_vih.dwBitErrorRate = 0;
    m_vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    m_vih.bmiHeader.biWidth = w;
    m_vih.bmiHeader.biHeight = h;
    m_vih.bmiHeader.biPlanes = 1;
    m_vih.bmiHeader.biBitCount = 16;
    m_vih.bmiHeader.biCompression = FOURCC_YUY2;
    // Set before the two sizes below, which are computed from it.
    m_layout = RawFrameLayout{layout, w, h};
    // Whole pixel pairs per row: w x h x 2 bytes for even widths, a padding pixel per row for odd ones.
    m_vih.bmiHeader.biSizeImage = static_cast<DWORD>(m_layout.Yuy2Size());
    // The bytes read per frame, as opposed to biSizeImage, the bytes written: a 176 x 144 YV12
    // frame takes 38,016 in and 50,688 out.
    m_nFrameSize = static_cast<int>(m_layout.FrameSize());
}

// Replaces the caller's layout, size and duration with the header's, and only on success. The file
// is left open but not at the first frame; the constructor's Rewind puts it there.
bool CPushPin::OpenY4m(const RawVideoSettings& settings, RawLayout& layout, int& width, int& height,
                       std::int64_t& frameDuration, HRESULT* phr)
{
    CAutoLock lock(&m_csFrame);
    int error = 0;
    const bool opened = m_rawFile.Open(settings.fileName, CFile::modeRead, &error);
    std::string problem;
    Y4mHeader header;
    if (opened) {
        std::array<char, Y4mHeader::kMaxLength> bytes{};
        // A file shorter than the block is no error here; the parser is given just the bytes that
        // arrived.
        const unsigned got = m_rawFile.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
        problem = header.Parse(std::string_view(bytes.data(), got));
    }
    // An empty problem means the header parsed. Only a failed open has an errno to pass on; a
    // header that does not parse ends as E_FAIL with its message shown.
    if (!opened || !problem.empty()) {
        QString text = QStringLiteral("Can not read file: %1\n").arg(settings.fileName);
        OutputDebugString(std::string_view(text.toUtf8().constData()));
        if (!problem.empty())
            text = text.trimmed() + QLatin1Char('\n') + QString::fromStdString(problem);
        AfxMessageBox(text.trimmed(), MB_OK);
        *phr = !opened && FAILED(HresultFromErrno(error)) ? HresultFromErrno(error) : E_FAIL;
        return false;
    }
    layout = header.layout;
    width = header.width;
    height = header.height;
    // Seeking here lands on the first FRAME line, where ReadY4mFrame expects to begin.
    m_nHead = static_cast<int>(header.length);
    m_strFourCC = layout == RawLayout::Y800 ? "Y800" : "IYUV";
    frameDuration = header.FrameDuration();
    return true;
}

bool CPushPin::StartReceiver(const RawVideoSettings& settings, HRESULT* phr)
{
    try {
        m_pRtp = std::make_unique<RtpReceiver>();
    } catch (const std::bad_alloc&) {
        OutputDebugString(std::string_view("Could not allocate the RTP receiver\n"));
        *phr = E_OUTOFMEMORY;
        return false;
    }
    if (!m_pRtp->Start(static_cast<unsigned>(settings.port), m_layout, settings.payloadType, settings.multicastGroup)) {
        // Back to null, because a non-null m_pRtp is taken as a working source by GetMediaType,
        // DecideBufferSize and FillBuffer.
        m_pRtp.reset();
        OutputDebugString(std::string_view("Could not create the RTP receiver\n"));
        *phr = E_OUTOFMEMORY;
        return false;
    }
    return true;
}

CPushPin::~CPushPin()
{
    m_pBuf.reset();
    m_pRtp.reset();
    if (m_pSocket)
        m_pSocket.reset();
    else
        m_rawFile.Close();
}

// Stamps restart with the count, and a last start of -1 lets the next RTP frame be stamped 0. The
// statistics counters keep running. FillRtpFrame waits with m_csFrame held, so a call during
// streaming could block here.
void CPushPin::Rewind()
{
    CAutoLock lock(&m_csFrame);
    if (!m_pSocket && m_rawFile.IsOpen())
        m_rawFile.Seek(m_nHead, CFile::begin);
    m_nFrameCount = 0;
    m_rtpDue = 0;
    m_rtpLastStart = -1;
}

HRESULT CPushPin::GetMediaType(AM_MEDIA_TYPE* type)
{
    CAutoLock lock(m_pSourceFilter->pStateLock());
    if (!type)
        return E_POINTER;
    if (!m_pBuf && !m_pRtp)
        return E_FAIL;
    BYTE* format = AllocFormatBuffer(*type, sizeof(VIDEOINFOHEADER));
    if (!format)
        return E_OUTOFMEMORY;
    std::memcpy(format, &m_vih, sizeof m_vih);
    type->majortype = MEDIATYPE_Video;
    type->subtype = MEDIASUBTYPE_YUY2;
    type->formattype = FORMAT_VideoInfo;
    type->bTemporalCompression = false;
    type->bFixedSizeSamples = true;
    type->lSampleSize = m_vih.bmiHeader.biSizeImage;
    return S_OK;
}

HRESULT CPushPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    CAutoLock lock(m_pSourceFilter->pStateLock());
    if (!allocator || !request)
        return E_POINTER;
    if (!m_pBuf && !m_pRtp)
        return E_FAIL;
    if (request->cBuffers == 0)
        request->cBuffers = 2;
    // Once connected, the agreed type decides the size, since its image may differ from the pin's
    // own.
    const VIDEOINFOHEADER* connected = VideoInfoOf(m_mt.get());
    request->cbBuffer = static_cast<LONG>(connected ? connected->bmiHeader.biSizeImage : m_vih.bmiHeader.biSizeImage);
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(request, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator may succeed yet grant less than was asked; buffers too small for a frame are
    // refused here.
    return actual.cbBuffer < request->cbBuffer ? E_FAIL : S_OK;
}

HRESULT CPushPin::FillBuffer(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    if (!m_pBuf && !m_pRtp)
        return E_FAIL;
    CAutoLock lock(&m_csFrame);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // A sample smaller than a frame would be written past its end.
    if (!data || sample->GetSize() < static_cast<LONG>(m_vih.bmiHeader.biSizeImage))
        return E_FAIL;
    if (m_pRtp)
        return FillRtpFrame(data, sample);

    if (m_pSocket) {
        m_pSocket->CopyFrame(m_pBuf.get());
    } else if (!ReadFileFrame(RequestEvent())) {
        // False comes back only for a cancelled read. An end of file or a read error still goes on
        // to deliver what m_pBuf holds.
        return HresultFromErrno(ECANCELED);
    }

    ConvertRawFrameToYUY2(data, m_pBuf.get(), m_layout);

    // Multiplying the count avoids gaps: at 333,333 units frame 3 runs from 999,999 to 1,333,332,
    // where frame 4 starts. The cast comes first because an int product would overflow after frame
    // 6,442. The count is not reset when the file loops, so time keeps rising.
    REFERENCE_TIME start = static_cast<REFERENCE_TIME>(m_nFrameCount) * m_vih.AvgTimePerFrame;
    REFERENCE_TIME stop = start + m_vih.AvgTimePerFrame;
    sample->SetTime(&start, &stop);
    ++m_nFrameCount;
    sample->SetSyncPoint(true);
    m_framesDelivered.fetch_add(1, std::memory_order_relaxed);
    return S_OK;
}

bool CPushPin::ReadFileFrame(int stopEvent)
{
    // A source that keeps the read waiting (a pipe whose writer is idle) gives way to a stop:
    // the read also waits on the worker's requests.
    const bool y4m = m_source == FrameSource::Y4m;
    if (y4m ? ReadY4mFrame(stopEvent) : ReadRawFrame(stopEvent)) {
        m_bReadFailing = false;
        m_framesRead.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    // End of file (or a read error): start again after the header.
    const int readError = m_rawFile.GetLastError();
    // Tested before the loop is counted and the file moved, so that a stop is not taken for the
    // end of the file.
    if (readError == ECANCELED)
        return false;
    // Counts each restart, including one caused by a read error or a broken FRAME line.
    m_loops.fetch_add(1, std::memory_order_relaxed);
    m_rawFile.Seek(m_nHead, CFile::begin);
    const bool again = y4m ? ReadY4mFrame(stopEvent) : ReadRawFrame(stopEvent);
    if (m_rawFile.GetLastError() == ECANCELED)
        return false;
    if (again)
        m_framesRead.fetch_add(1, std::memory_order_relaxed);
    // The first read's error takes precedence over the second's. When both are 0, a plain end of
    // file, this clears the failing state.
    ReportReadError(readError != 0 ? readError : m_rawFile.GetLastError());
    return true;
}

bool CPushPin::ReadRawFrame(int stopEvent)
{
    const auto size = static_cast<unsigned>(m_nFrameSize);
    // A short read counts as the end: with no head, a 100,000-byte file of 38,016-byte frames
    // gives two frames, and the 23,968 bytes left over lead to a restart.
    return m_rawFile.Read(m_pBuf.get(), size, stopEvent) == size;
}

bool CPushPin::ReadY4mFrame(int stopEvent)
{
    // "FRAME\n" mostly; parameters after a blank are read up to the line feed.
    std::array<char, Y4mHeader::kMaxLength> line{};
    constexpr unsigned kShortest = 6;
    if (m_rawFile.Read(line.data(), kShortest, stopEvent) != kShortest)
        return false;
    std::size_t length = kShortest;
    // Single bytes are read because the picture follows the line feed directly. "FRAME\n" skips
    // this loop; "FRAME Ip\n" takes three more reads. A first byte other than F, or a full buffer,
    // ends the scan.
    while (line[length - 1] != '\n' && line[0] == 'F' && length < line.size()) {
        if (m_rawFile.Read(line.data() + length, 1, stopEvent) != 1)
            return false;
        ++length;
    }
    if (Y4mFrameHeaderLength(std::string_view(line.data(), length)) != length)
        return false;
    const auto size = static_cast<unsigned>(m_nFrameSize);
    // A frame cut short at the end of the file is read again from the first frame: not shown.
    return m_rawFile.Read(m_pBuf.get(), size, stopEvent) == size;
}

void CPushPin::ReportReadError(int error)
{
    // Logs once per run of failures: errors on three frames in a row give one line, and the next
    // good read arms the message again.
    if (error != 0 && !m_bReadFailing) {
        char text[96];
        std::snprintf(text, sizeof text, "CPushPin::FillBuffer() read error %d\n", error);
        OutputDebugString(std::string_view(text));
    }
    m_bReadFailing = error != 0;
}

// Loops until a frame is both due and available, or the worker has a request. Without a stream
// time, frames are not held back and stamps come from the frame count.
HRESULT CPushPin::FillRtpFrame(BYTE* data, IMediaSample* sample)
{
    RtpFrameAssembler& frames = m_pRtp->Frames();
    const REFERENCE_TIME period = m_vih.AvgTimePerFrame;
    for (;;) {
        REFERENCE_TIME now = 0;
        const bool clocked = SUCCEEDED(m_pSourceFilter->StreamTime(&now));
        // Running moves the stream time's origin: what was stamped before it does not hold back
        // the frames after it.
        if (clocked && now < m_rtpLastStart - 2 * period) {
            // With a period of 400,000 and a last start of 50,000,000, a stream time of 0 gets
            // here. A step back of up to two periods does not, and is handled by the stamp check
            // below.
            m_rtpLastStart = -1;
            m_rtpDue = 0;
        }
        // The rate caps the hand-over: frames go at most one per period on average, a frame
        // early by up to half a period going at once.
        const REFERENCE_TIME early = clocked ? m_rtpDue - period / 2 - now : 0;
        // With a period of 400,000 and m_rtpDue at 1,000,000, a frame may go from 800,000 on; at
        // 700,000 early is 100,000 and the loop waits.
        if (early <= 0) {
            if (const std::uint8_t* frame = frames.TakeNewest()) {
                ConvertRawFrameToYUY2(data, frame, m_layout);
                // Stamped with its hand-over, so the renderer shows it at once.
                REFERENCE_TIME start = clocked ? now : static_cast<REFERENCE_TIME>(m_nFrameCount) * period;
                // Keeps start times strictly rising, even if the clock stands still or slips back
                // a little.
                if (start <= m_rtpLastStart)
                    start = m_rtpLastStart + 1;
                m_rtpLastStart = start;
                // A frame sent early keeps the schedule: due at 1,000,000 and sent at 850,000, the
                // next is due at 1,400,000. After a gap the schedule restarts from now, so late
                // frames cause no burst.
                m_rtpDue = std::max(m_rtpDue, now) + period;
                REFERENCE_TIME stop = start + period;
                sample->SetTime(&start, &stop);
                ++m_nFrameCount;
                sample->SetSyncPoint(true);
                m_framesDelivered.fetch_add(1, std::memory_order_relaxed);
                return S_OK;
            }
        }
        // Wait for a frame (or, while early, for the time to pass) and for the worker's requests.
        std::array<pollfd, 2> fds{
            {{RequestEvent(), POLLIN, 0}, {early > 0 ? -1 : frames.FrameReadyEvent(), POLLIN, 0}}};
        // While early, the frame event is masked with -1, which poll ignores; a frame already
        // waiting could otherwise end each wait at once. The division turns 100 ns units into
        // milliseconds, and the added 1 keeps a remainder below 10,000 from becoming a zero
        // timeout: 100,000 waits 11 ms.
        const int timeout = early > 0 ? static_cast<int>(early / 10'000 + 1) : -1;
        ::poll(fds.data(), fds.size(), timeout);
        // An interrupted poll or a timeout leaves this 0, and the loop simply checks the clock and
        // the frames again.
        if (fds[0].revents != 0)
            return HresultFromErrno(ECANCELED);
    }
}

void CPushPin::GetStatistics(SourceStatistics& statistics) const
{
    // Clears fields that the present kind of source does not fill, so a reused structure carries
    // no old numbers.
    statistics = SourceStatistics{};
    statistics.framesDelivered = m_framesDelivered.load(std::memory_order_relaxed);
    if (m_pRtp) {
        const RtpTotals totals = m_pRtp->Frames().Totals();
        statistics.kind = SourceKind::Rtp;
        statistics.packets = totals.packets;
        statistics.bytes = totals.bytes;
        statistics.packetsLost = totals.lost;
        statistics.packetsDuplicate = totals.duplicate;
        statistics.packetsReordered = totals.reordered;
        statistics.packetsMalformed = totals.malformed;
        statistics.framesComplete = totals.framesComplete;
        statistics.framesConcealed = totals.framesConcealed;
        statistics.jitterMs = totals.jitterMs;
    } else if (m_pSocket) {
        statistics.kind = SourceKind::Datagram;
        m_pSocket->GetTotals(statistics.packets, statistics.bytes, statistics.packetsMalformed);
    } else {
        statistics.kind = SourceKind::File;
        statistics.framesRead = m_framesRead.load(std::memory_order_relaxed);
        statistics.loops = m_loops.load(std::memory_order_relaxed);
    }
}

HRESULT CPushPin::Notify(IBaseFilter*, Quality) { return E_FAIL; }

void CPushPin::ConvertToYUY2(BYTE* destination, const BYTE* source, int width, int height, const std::string& fourCC)
{
    // A FourCC other than YV12, IYUV or Y800 is copied as YUY2. The caller provides the room: 175
    // x 143 needs 50,336 bytes at destination, 352 per row.
    ConvertRawFrameToYUY2(destination, source, RawFrameLayout{LayoutFromFourCC(fourCC), width, height});
}

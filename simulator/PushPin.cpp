// The simulator's pin: its media type and buffers, the frame source, the conversion and the stamps.
#include "simulator/PushPin.h"

#include <QByteArray>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/base/DebugOutput.h"
#include "platform/framework/MessageBox.h"
#include "simulator/PushSource.h"
#include "simulator/RawFrameConverter.h"
#include "simulator/UdpRecvSocket.h"

// Turns raw frames from a file or a UDP port into stamped YUY2 samples. The constructor fixes the
// format and opens the input; GetMediaType and DecideBufferSize then offer that format and its
// buffer size, and FillBuffer fetches one raw frame into m_pBuf, converts it into the sample and
// stamps it by its number. m_pBuf is allocated last, so a null one marks a pin whose construction
// failed, and these three methods refuse to work without it. Negotiation runs under the filter's
// state lock, while m_csFrame guards the file position and the frame count.
CPushPin::CPushPin(HRESULT* phr, CPushSource* filter, const RawVideoSettings& settings)
    : CSourceStream(L"Push Pin", phr, filter, L"Out")
{
    // The dialog passes its list text whole, so only the first four characters are kept:
    // "IYUV(I420)" becomes "IYUV", which LayoutFromFourCC can match.
    m_strFourCC = settings.fourCC.left(4).toStdString();
    const int w = settings.width;
    const int h = settings.height;
    const int fps = settings.fps;
    // The dialog keeps these in range; a source built without it must not divide by zero.
    if (w <= 0 || h <= 0 || fps <= 0) {
        *phr = E_INVALIDARG;
        return;
    }
    // In units of 100 ns, rounded down: 30 fps gives 333333, so 30 frames last 9999990 units, 10
    // short of a second.
    m_vih.AvgTimePerFrame = 10'000'000LL / fps;
    m_vih.dwBitRate = static_cast<DWORD>(fps) * static_cast<DWORD>(w * h * 16);
    m_vih.dwBitErrorRate = 0;
    m_vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    m_vih.bmiHeader.biWidth = w;
    m_vih.bmiHeader.biHeight = h;
    m_vih.bmiHeader.biPlanes = 1;
    m_vih.bmiHeader.biBitCount = 16;
    m_vih.bmiHeader.biCompression = FOURCC_YUY2;
    m_layout = RawFrameLayout{LayoutFromFourCC(m_strFourCC), w, h};
    // Whole pixel pairs a row: w x h x 2 bytes for even widths, a padding pixel a row for odd ones.
    m_vih.bmiHeader.biSizeImage = static_cast<DWORD>(m_layout.Yuy2Size());
    // This is the raw frame's size, not the output's: a 320 x 240 YV12 frame is read as 115200
    // bytes and leaves as 153600 bytes of YUY2.
    m_nFrameSize = static_cast<int>(m_layout.FrameSize());

    if (settings.port != 0) {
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
    } else {
        m_nHead = settings.head;
        int error = 0;
        if (!m_rawFile.Open(settings.fileName, CFile::modeRead, &error)) {
            const QString text = QStringLiteral("Can not read file: %1\n").arg(settings.fileName);
            OutputDebugString(std::string_view(text.toUtf8().constData()));
            AfxMessageBox(text.trimmed(), MB_OK);
            *phr = FAILED(HresultFromErrno(error)) ? HresultFromErrno(error) : E_FAIL;
            return;
        }
    }

    try {
        m_pBuf = std::make_unique<BYTE[]>(static_cast<std::size_t>(m_nFrameSize)); // cleared
    } catch (const std::bad_alloc&) {
        OutputDebugString(std::string_view("Could not allocate m_pBuf\n"));
        *phr = E_OUTOFMEMORY;
        return;
    }
    // Moves the file past its m_nHead header bytes, so that the first read starts on a frame.
    Rewind();
}

CPushPin::~CPushPin()
{
    m_pBuf.reset();
    if (m_pSocket)
        m_pSocket.reset();
    else
        m_rawFile.Close();
}

void CPushPin::Rewind()
{
    // FillBuffer moves the same file position and count under this lock, so a rewind cannot fall
    // in the middle of a frame.
    CAutoLock lock(&m_csFrame);
    if (!m_pSocket && m_rawFile.IsOpen())
        m_rawFile.Seek(m_nHead, CFile::begin);
    m_nFrameCount = 0;
}

HRESULT CPushPin::GetMediaType(AM_MEDIA_TYPE* type)
{
    CAutoLock lock(m_pSourceFilter->pStateLock());
    if (!type)
        return E_POINTER;
    if (!m_pBuf)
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
    if (!m_pBuf)
        return E_FAIL;
    if (request->cBuffers == 0)
        request->cBuffers = 2;
    // Once a type is connected its image size counts; until then the pin's own format supplies it.
    const VIDEOINFOHEADER* connected = VideoInfoOf(m_mt.get());
    request->cbBuffer = static_cast<LONG>(connected ? connected->bmiHeader.biSizeImage : m_vih.bmiHeader.biSizeImage);
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(request, &actual);
    if (FAILED(hr))
        return hr;
    // SetProperties may succeed and still grant smaller buffers than requested, and a whole frame
    // would not fit into those.
    return actual.cbBuffer < request->cbBuffer ? E_FAIL : S_OK;
}

HRESULT CPushPin::FillBuffer(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    if (!m_pBuf)
        return E_FAIL;
    CAutoLock lock(&m_csFrame);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // A sample smaller than a frame would be written past its end.
    if (!data || sample->GetSize() < static_cast<LONG>(m_vih.bmiHeader.biSizeImage))
        return E_FAIL;

    if (m_pSocket) {
        m_pSocket->CopyFrame(m_pBuf.get());
    } else {
        const auto size = static_cast<unsigned>(m_nFrameSize);
        // A source that keeps the read waiting (a pipe whose writer is idle) gives way to a
        // stop: the read also waits on the worker's requests.
        const int stopEvent = RequestEvent();
        // A partial frame at the end is dropped, not shown: with 3.5 frames after the header, the
        // fourth read comes up short and the first frame is read again in its place.
        if (m_rawFile.Read(m_pBuf.get(), size, stopEvent) < size) {
            // End of file (or a read error): start again after the header.
            const int readError = m_rawFile.GetLastError();
            // A cancelled read leaves before the conversion and the count, and without the retry
            // below, which would only wait again.
            if (readError == ECANCELED)
                return HresultFromErrno(ECANCELED);
            m_rawFile.Seek(m_nHead, CFile::begin);
            m_rawFile.Read(m_pBuf.get(), size, stopEvent);
            if (m_rawFile.GetLastError() == ECANCELED)
                return HresultFromErrno(ECANCELED);
            // The first read's error takes precedence; a plain end of file leaves it at 0, and
            // then the retry's error decides.
            const int error = readError != 0 ? readError : m_rawFile.GetLastError();
            // Logs once per run of failures; otherwise a broken file would add a line for each
            // frame.
            if (error != 0 && !m_bReadFailing) {
                char line[96];
                std::snprintf(line, sizeof line, "CPushPin::FillBuffer() read error %d\n", error);
                OutputDebugString(std::string_view(line));
            }
            m_bReadFailing = error != 0;
        } else {
            m_bReadFailing = false;
        }
    }

    ConvertRawFrameToYUY2(data, m_pBuf.get(), m_layout);

    // With 15 fps a frame lasts 666666 units, so frame 3 runs from 1999998 to 2666664, where frame
    // 4 starts.
    REFERENCE_TIME start = static_cast<REFERENCE_TIME>(m_nFrameCount) * m_vih.AvgTimePerFrame;
    REFERENCE_TIME stop = start + m_vih.AvgTimePerFrame;
    sample->SetTime(&start, &stop);
    // The count goes on when the file starts over, so the time stamps keep rising; Rewind sets it
    // back to 0.
    ++m_nFrameCount;
    sample->SetSyncPoint(true);
    return S_OK;
}

HRESULT CPushPin::Notify(IBaseFilter*, Quality) { return E_FAIL; }

// The FourCC must be exactly four characters here, as nothing cuts it: "IYUV(I420)" would match no
// planar layout and be copied as YUY2. The destination needs whole pixel pairs in each row, 352
// bytes for a width of 175.
void CPushPin::ConvertToYUY2(BYTE* destination, const BYTE* source, int width, int height, const std::string& fourCC)
{
    ConvertRawFrameToYUY2(destination, source, RawFrameLayout{LayoutFromFourCC(fourCC), width, height});
}

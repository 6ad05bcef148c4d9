// Format negotiation, buffer setup and the streaming thread of the V4L2 capture pin.
#include "platform/media/devices/V4l2CapturePin.h"

#include <linux/videodev2.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/base/DebugOutput.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/V4l2System.h"

namespace {
constexpr std::uint32_t kDeviceBuffers = 4;
constexpr int kPollTimeoutMs = 200;
// Consecutive dequeue failures (EIO) after which the stream is given up.
constexpr int kMaxConsecutiveErrors = 32;

// Copies a device frame into a sample of the media type's layout (info; none for compressed
// video): row by row where the device's line length differs, and bottom-up for bitmap RGB.
// Returns the bytes written, 0 when the frame does not fit.
std::size_t CopyFrame(BYTE* target, std::size_t capacity, const unsigned char* source, std::size_t used,
                      const PixelLayout& layout, const PixelFormatInfo* info, const v4l2_pix_format& pix)
{
    if (layout.compression == FOURCC_MJPG) {
        if (used > capacity)
            return 0;
        std::memcpy(target, source, used);
        return used;
    }
    const std::size_t width = pix.width;
    const std::size_t height = pix.height;
    const std::size_t needed = info ? info->FrameBytes(width, height) : 0;
    if (needed == 0 || needed > capacity)
        return 0;
    // Rows as the media type lays them out (YUY2: whole pixel pairs; bitmaps: padded to 4 bytes).
    const std::size_t rowBytes = info->Stride(width, 0);
    const std::size_t stride = pix.bytesperline ? pix.bytesperline : rowBytes;
    if (stride == rowBytes && !layout.flipRows) {
        if (used < needed)
            return 0;
        std::memcpy(target, source, needed);
        return needed;
    }
    const std::size_t copyBytes = std::min(stride, rowBytes);
    if (used < stride * (height - 1) + copyBytes)
        return 0;
    for (std::size_t y = 0; y < height; ++y) {
        const std::size_t row = layout.flipRows ? height - 1 - y : y;
        std::memcpy(target + y * rowBytes, source + row * stride, copyBytes);
    }
    if (!info->IsPlanar())
        return needed;
    // The chroma planes follow, each as many rows, one after the other. The device's chroma
    // lines scale with its luma line as the bytes a pixel takes in them do: half of it for
    // I420 and YV12, all of it for NV12's interleaved plane.
    const PlaneLayout& chroma = info->planes[1];
    const std::size_t chromaRows = info->Rows(height, 1) * (info->planeCount - 1u);
    const std::size_t chromaStride = stride * chroma.bytesPerGroup / chroma.pixelsPerGroup;
    const std::size_t chromaRow = info->Stride(width, 1);
    const unsigned char* from = source + stride * height;
    BYTE* to = target + info->PlaneOffset(width, height, 1);
    if (used < stride * height + chromaStride * chromaRows)
        return 0;
    for (std::size_t p = 0; p < chromaRows; ++p)
        std::memcpy(to + p * chromaRow, from + p * chromaStride, std::min(chromaRow, chromaStride));
    return needed;
}
} // namespace

V4l2CapturePin::V4l2CapturePin(CBaseFilter* filter, CCritSec* lock)
    : CBaseOutputPin(L"V4L2 Capture Pin", filter, lock, nullptr, L"Capture")
{
}

V4l2CapturePin::~V4l2CapturePin() { StopDevice(); }

void V4l2CapturePin::Attach(V4l2Device& device, std::vector<V4l2Format> formats, std::optional<V4l2Format> preferred)
{
    CAutoLock lock(m_pLock);
    m_device = &device;
    m_formats = std::move(formats);
    m_preferred = preferred.has_value();
    m_preferredRefused = false;
    m_lastError = 0;
    if (preferred) {
        // Offered once, first: the same layout and size further down goes.
        std::erase_if(m_formats, [&](const V4l2Format& f) {
            return f.layout.subtype == preferred->layout.subtype && f.width == preferred->width &&
                   f.height == preferred->height;
        });
        m_formats.insert(m_formats.begin(), std::move(*preferred));
    }
}

void V4l2CapturePin::Detach()
{
    StopDevice();
    CAutoLock lock(m_pLock);
    m_device = nullptr;
    m_formats.clear();
    m_chosen.reset();
    m_chosenType.Clear();
    m_connected = 0;
    m_preferred = false;
}

HRESULT V4l2CapturePin::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    return QueryAddedInterface<IAMStreamConfig>(this, iid, object) ? S_OK : CBaseOutputPin::QueryInterface(iid, object);
}

std::optional<std::size_t> V4l2CapturePin::FindFormat(const AM_MEDIA_TYPE& type) const
{
    const VIDEOINFOHEADER* vih = VideoInfoOf(type);
    if (!(type.majortype == MEDIATYPE_Video) || !vih)
        return std::nullopt;
    for (std::size_t i = 0; i < m_formats.size(); ++i) {
        const V4l2Format& f = m_formats[i];
        if (f.layout.subtype == type.subtype && vih->bmiHeader.biWidth == static_cast<LONG>(f.width) &&
            vih->bmiHeader.biHeight == static_cast<LONG>(f.height) && vih->bmiHeader.biBitCount == f.layout.bitCount)
            return i;
    }
    return std::nullopt;
}

HRESULT V4l2CapturePin::CheckMediaType(const MediaType* type)
{
    if (!type)
        return E_POINTER;
    const auto index = FindFormat(type->get());
    if (!index)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // The camera's chosen format is the only one taken until the driver refuses it, so that the
    // graph puts in the converter it needs rather than connecting another format directly.
    if (m_preferred && !m_preferredRefused)
        return *index == 0 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    if (m_preferred && *index == 0)
        return VFW_E_TYPE_NOT_ACCEPTED;
    if (m_chosen && *index != *m_chosen)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT V4l2CapturePin::GetMediaType(int position, MediaType* type)
{
    if (!type)
        return E_POINTER;
    if (position < 0)
        return E_INVALIDARG;
    const auto at = static_cast<std::size_t>(position);
    if (at >= m_formats.size())
        return VFW_S_NO_MORE_ITEMS;
    // Positions stay put when SetFormat chooses, so an enumeration that sets formats as it
    // goes still sees every one.
    *type = m_chosen && *m_chosen == at ? m_chosenType : m_formats[at].type;
    return S_OK;
}

HRESULT V4l2CapturePin::CompleteConnect(IPin* receivePin)
{
    const auto index = FindFormat(m_mt.get());
    if (!index || !m_device)
        return VFW_E_TYPE_NOT_ACCEPTED;
    const V4l2Format& format = m_formats[*index];
    v4l2_format set{};
    set.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    set.fmt.pix.pixelformat = format.layout.pixelFormat;
    set.fmt.pix.width = format.width;
    set.fmt.pix.height = format.height;
    set.fmt.pix.field = V4L2_FIELD_NONE;
    const bool setDone = IoctlRetrying(*m_device, VIDIOC_S_FMT, &set) == 0;
    const int error = setDone ? 0 : errno;
    if (error == EBUSY)
        m_lastError = EBUSY; // another program streams from the node: no format helps
    const bool taken = setDone && set.fmt.pix.pixelformat == format.layout.pixelFormat &&
                       set.fmt.pix.width == format.width && set.fmt.pix.height == format.height;
    if (!taken) {
        if (m_preferred && *index == 0 && !m_preferredRefused && error != EBUSY) {
            m_preferredRefused = true;
            char line[128];
            std::snprintf(line, sizeof line,
                          "The camera's chosen format %s %ux%u was refused by the driver; "
                          "another is used\n",
                          FourCCText(format.layout.pixelFormat).c_str(), format.width, format.height);
            OutputDebugString(std::string_view(line));
        }
        return setDone ? VFW_E_TYPE_NOT_ACCEPTED : HresultFromErrno(error);
    }
    m_pix = set.fmt.pix;
    m_connected = *index;
    // The frame time of the agreed type; the driver picks its nearest interval.
    if (const VIDEOINFOHEADER* vih = VideoInfoOf(m_mt.get()); vih && vih->AvgTimePerFrame > 0) {
        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        parm.parm.capture.timeperframe = {
            static_cast<std::uint32_t>(std::min<REFERENCE_TIME>(vih->AvgTimePerFrame, UINT32_MAX)), 10'000'000u};
        // The device's own fraction where the type's frame time is the format's (1/15, not
        // 666666/10000000).
        if (format.intervalDenominator &&
            10'000'000ll * format.intervalNumerator / format.intervalDenominator == vih->AvgTimePerFrame)
            parm.parm.capture.timeperframe = {format.intervalNumerator, format.intervalDenominator};
        IoctlRetrying(*m_device, VIDIOC_S_PARM, &parm); // drivers without frame rates keep theirs
    }
    v4l2_streamparm current{};
    current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    m_interval = IoctlRetrying(*m_device, VIDIOC_G_PARM, &current) == 0 ? current.parm.capture.timeperframe
                                                                        : v4l2_fract{0, 0};
    return CBaseOutputPin::CompleteConnect(receivePin);
}

HRESULT V4l2CapturePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    if (!allocator || !props)
        return E_POINTER;
    const VIDEOINFOHEADER* vih = VideoInfoOf(m_mt.get());
    const std::size_t typeBytes = vih ? vih->bmiHeader.biSizeImage : 0;
    const std::size_t bytes = std::max<std::size_t>(
        typeBytes, m_formats[m_connected].layout.compression == FOURCC_MJPG ? m_pix.sizeimage : 0);
    if (bytes == 0)
        return VFW_E_SIZENOTSET;
    props->cBuffers = std::max<LONG>(props->cBuffers, 3);
    props->cbBuffer = std::max<LONG>(props->cbBuffer, static_cast<LONG>(bytes));
    props->cbAlign = std::max<LONG>(props->cbAlign, 1);
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(props, &actual);
    if (FAILED(hr))
        return hr;
    return actual.cbBuffer < static_cast<LONG>(bytes) ? E_FAIL : S_OK;
}

HRESULT V4l2CapturePin::Active()
{
    if (!IsConnected())
        return S_OK;
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr))
        return hr;
    hr = StartDevice();
    if (FAILED(hr)) {
        StopDevice();
        CBaseOutputPin::Inactive();
    }
    return hr;
}

HRESULT V4l2CapturePin::Inactive()
{
    // Wake the thread first, then decommit (which frees one waiting for a sample), then join.
    if (m_stop.valid()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_stop.get(), &one, sizeof one);
    }
    const HRESULT hr = IsConnected() ? CBaseOutputPin::Inactive() : S_OK;
    StopDevice();
    return hr;
}

HRESULT V4l2CapturePin::Refused(int error)
{
    m_lastError = error;
    return HresultFromErrno(error);
}

HRESULT V4l2CapturePin::StartDevice()
{
    if (!m_device)
        return VFW_E_NOT_CONNECTED;
    m_stop = UniqueFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_stop.valid())
        return HresultFromErrno(errno);
    // The node may have been set to another format since the connection (by another program).
    v4l2_format set{};
    set.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    set.fmt.pix = m_pix;
    if (IoctlRetrying(*m_device, VIDIOC_S_FMT, &set) != 0)
        return Refused(errno);
    if (set.fmt.pix.pixelformat != m_pix.pixelformat || set.fmt.pix.width != m_pix.width ||
        set.fmt.pix.height != m_pix.height)
        return VFW_E_TYPE_NOT_ACCEPTED;
    m_pix = set.fmt.pix;
    const PixelLayout& layout = m_formats[m_connected].layout;
    m_frameInfo = PixelFormatInfo::FromCompression(layout.compression, layout.bitCount);
    v4l2_requestbuffers request{};
    request.count = kDeviceBuffers;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (IoctlRetrying(*m_device, VIDIOC_REQBUFS, &request) != 0)
        return Refused(errno);
    m_started = true; // from here StopDevice releases the device's buffers
    if (request.count == 0)
        return E_OUTOFMEMORY;
    m_buffers.reserve(request.count);
    for (std::uint32_t i = 0; i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (IoctlRetrying(*m_device, VIDIOC_QUERYBUF, &buffer) != 0)
            return HresultFromErrno(errno);
        void* address = m_device->Mmap(buffer.length, buffer.m.offset);
        if (!address)
            return HresultFromErrno(errno ? errno : ENOMEM);
        m_buffers.emplace_back(*m_device, address, buffer.length);
        if (IoctlRetrying(*m_device, VIDIOC_QBUF, &buffer) != 0)
            return HresultFromErrno(errno);
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (IoctlRetrying(*m_device, VIDIOC_STREAMON, &type) != 0)
        return Refused(errno);
    m_queued = static_cast<int>(m_buffers.size());
    m_timeOffset.reset();
    m_lastStart = -1;
    m_framesDelivered = 0;
    m_framesDropped = 0;
    m_lastSequence.reset();
    m_thread = std::thread([this] { Stream(); });
    return S_OK;
}

void V4l2CapturePin::StopDevice()
{
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_stop.get(), &one, sizeof one);
        m_thread.join();
    }
    if (m_started) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        IoctlRetrying(*m_device, VIDIOC_STREAMOFF, &type);
        m_buffers.clear();
        v4l2_requestbuffers none{};
        none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        none.memory = V4L2_MEMORY_MMAP;
        IoctlRetrying(*m_device, VIDIOC_REQBUFS, &none); // fails harmlessly on a vanished device
        m_started = false;
    }
    m_buffers.clear();
    m_stop.reset();
}

bool V4l2CapturePin::Requeue(std::uint32_t index)
{
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    if (IoctlRetrying(*m_device, VIDIOC_QBUF, &buffer) == 0)
        return true;
    const int error = errno;
    // The stream goes on with the buffers still queued; it ends when the device is gone or
    // none is left.
    if (error != ENODEV && --m_queued > 0) {
        OutputDebugString("Capture buffer could not be queued again\n");
        return true;
    }
    EndWithError(error);
    return false;
}

void V4l2CapturePin::EndWithError(int error)
{
    if (error == ENODEV) {
        OutputDebugString("Capture device lost\n");
        m_pFilter->NotifyEvent(EC_DEVICE_LOST, 0, 0);
        v4l2_system::Current().DeviceLost();
    } else {
        OutputDebugString("Capture stream failed\n");
        m_pFilter->NotifyEvent(EC_ERRORABORT, HresultFromErrno(error), 0);
    }
}

bool V4l2CapturePin::DeliverBuffer(const v4l2_buffer& buffer)
{
    ComPtr<IMediaSample> sample;
    if (FAILED(GetDeliveryBuffer(sample.put(), nullptr, nullptr, 0)))
        return true; // decommitted: the stop event ends the loop
    BYTE* target = nullptr;
    sample->GetPointer(&target);
    const MappedBuffer& mapped = m_buffers[buffer.index];
    const std::size_t used = std::min<std::size_t>(buffer.bytesused ? buffer.bytesused : mapped.size(), mapped.size());
    const std::size_t copied = CopyFrame(target, static_cast<std::size_t>(sample->GetSize()), mapped.data(), used,
                                         m_formats[m_connected].layout, m_frameInfo, m_pix);
    if (copied == 0)
        return true; // a short or oversized frame is dropped
    sample->SetActualDataLength(static_cast<LONG>(copied));

    REFERENCE_TIME now = 0;
    const bool clocked = SUCCEEDED(m_pFilter->StreamTime(&now));
    const REFERENCE_TIME driver = static_cast<REFERENCE_TIME>(buffer.timestamp.tv_sec) * 10'000'000 +
                                  buffer.timestamp.tv_usec * 10;
    REFERENCE_TIME start = now;
    if (driver > 0) {
        // The driver's capture times, moved so the first frame starts at the stream time of
        // its arrival (or 0 without a clock): spacing stays exact, the origin is the stream's.
        if (!m_timeOffset)
            m_timeOffset = (clocked ? now : 0) - driver;
        start = driver + *m_timeOffset;
    }
    if (start <= m_lastStart)
        start = m_lastStart + 1;
    m_lastStart = start;
    const VIDEOINFOHEADER* vih = VideoInfoOf(m_mt.get());
    REFERENCE_TIME stop = start + (vih && vih->AvgTimePerFrame > 0 ? vih->AvgTimePerFrame : 1);
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    // Counted before it goes: whoever sees the frame downstream also sees it counted.
    m_framesDelivered.fetch_add(1, std::memory_order_relaxed);
    return Deliver(sample.get()) == S_OK;
}

void V4l2CapturePin::CountDropped(const v4l2_buffer& buffer)
{
    // The driver numbers every frame it captures; a number skipped is a frame it had no buffer
    // for. Numbers wrap at 2^32, which unsigned subtraction handles.
    if (m_lastSequence) {
        const std::uint32_t gap = buffer.sequence - *m_lastSequence - 1u;
        if (gap != 0 && gap < (1u << 31))
            m_framesDropped.fetch_add(gap, std::memory_order_relaxed);
    }
    m_lastSequence = buffer.sequence;
}

bool V4l2CapturePin::FormatInUse(v4l2_pix_format* pix, v4l2_fract* interval) const
{
    CAutoLock lock(m_pLock);
    if (!IsConnected() || !m_device)
        return false;
    *pix = m_pix;
    *interval = m_interval;
    return true;
}

void V4l2CapturePin::Stream()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    int errorsInARow = 0;
    for (;;) {
        const PollResult waited = m_device->Poll(m_stop.get(), kPollTimeoutMs);
        if (waited == PollResult::Stopped)
            break;
        if (waited == PollResult::TimedOut)
            continue;
        if (waited == PollResult::Failed) {
            EndWithError(errno);
            break;
        }
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (IoctlRetrying(*m_device, VIDIOC_DQBUF, &buffer) != 0) {
            // An error condition with nothing to dequeue counts as a failed dequeue too, so a
            // broken stream cannot spin here.
            const int error = errno == EAGAIN && waited == PollResult::Error ? EIO : errno;
            if (error == EAGAIN)
                continue;
            if (error == EIO && ++errorsInARow < kMaxConsecutiveErrors)
                continue; // a transient fault of the driver; the buffer comes back later
            EndWithError(error);
            break;
        }
        errorsInARow = 0;
        if (buffer.index >= m_buffers.size())
            continue;
        CountDropped(buffer);
        bool more = true;
        // A buffer the driver flagged as damaged is not shown; while paused nothing is delivered.
        if (!(buffer.flags & V4L2_BUF_FLAG_ERROR) && m_pFilter->State() == State_Running)
            more = DeliverBuffer(buffer);
        if (!Requeue(buffer.index) || !more)
            break;
    }
    CoUninitialize();
}

HRESULT V4l2CapturePin::SetFormat(AM_MEDIA_TYPE* type)
{
    CAutoLock lock(m_pLock);
    if (m_pFilter->IsActive())
        return VFW_E_NOT_STOPPED;
    if (IsConnected())
        return VFW_E_ALREADY_CONNECTED;
    if (!type) {
        m_chosen.reset();
        m_chosenType.Clear();
        return S_OK;
    }
    const auto index = FindFormat(*type);
    if (!index)
        return VFW_E_INVALIDMEDIATYPE;
    const V4l2Format& format = m_formats[*index];
    REFERENCE_TIME frameTime = VideoInfoOf(*type)->AvgTimePerFrame;
    if (frameTime <= 0)
        frameTime = VideoInfoOf(format.type.get())->AvgTimePerFrame;
    m_chosen = index;
    m_chosenType = format.type;
    reinterpret_cast<VIDEOINFOHEADER*>(m_chosenType->pbFormat)->AvgTimePerFrame = frameTime;
    return S_OK;
}

HRESULT V4l2CapturePin::GetFormat(AM_MEDIA_TYPE** type)
{
    if (!type)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    const MediaType* current = IsConnected() ? &m_mt : m_chosen ? &m_chosenType : nullptr;
    if (!current && m_formats.empty())
        return VFW_E_NOT_FOUND;
    *type = CreateMediaType(current ? &current->get() : &m_formats.front().type.get());
    return *type ? S_OK : E_OUTOFMEMORY;
}

HRESULT V4l2CapturePin::GetNumberOfCapabilities(int* count, int* size)
{
    if (!count || !size)
        return E_POINTER;
    *count = static_cast<int>(m_formats.size());
    *size = 0; // no capability block is filled in
    return S_OK;
}

HRESULT V4l2CapturePin::GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE*)
{
    if (!type)
        return E_POINTER;
    if (index < 0 || static_cast<std::size_t>(index) >= m_formats.size())
        return index < 0 ? E_INVALIDARG : S_FALSE;
    *type = CreateMediaType(&m_formats[static_cast<std::size_t>(index)].type.get());
    return *type ? S_OK : E_OUTOFMEMORY;
}

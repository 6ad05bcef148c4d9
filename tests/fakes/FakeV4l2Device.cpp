// The fake device's ioctl handling, buffer queue, frame serving and fault injection.
#include "tests/fakes/FakeV4l2Device.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tests/fakes/TestPattern.h"

namespace {
// The distance between the mapping offsets of neighbouring buffers, 67108864 bytes. QueryBuffer
// multiplies by it and Mmap divides by it. With at most 8 buffers the highest offset is 7 *
// 67108864 = 469762048, which fits the 32-bit offset field of v4l2_buffer.
constexpr std::int64_t kBufferStride = std::int64_t{1} << 26;

std::uint32_t BytesPerLine(std::uint32_t pixelFormat, std::uint32_t width)
{
    switch (pixelFormat) {
    case V4L2_PIX_FMT_YUYV:
    case V4L2_PIX_FMT_UYVY:
        return width * 2;
    case V4L2_PIX_FMT_BGR24:
        return width * 3;
    case V4L2_PIX_FMT_XBGR32:
        return width * 4;
    // Compressed pictures have no fixed line length, so they report 0. ImageSize must therefore
    // handle them before it falls back to this function.
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
        return 0;
    // The planar formats end up here too: their line length is that of the luma plane, one byte
    // per pixel.
    default:
        return width;
    }
}

std::uint32_t ImageSize(std::uint32_t pixelFormat, std::uint32_t width, std::uint32_t height)
{
    switch (pixelFormat) {
    case V4L2_PIX_FMT_NV12:
    case V4L2_PIX_FMT_YUV420:
    case V4L2_PIX_FMT_YVU420:
        // A full luma plane plus two chroma planes of half the width and height, rounded up so odd
        // sizes keep their last column and row. 5 x 3 gives 15 + 2 * 3 * 2 = 27 bytes.
        return width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2);
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
        // Room for a compressed picture rather than its exact size: 640 x 480 reserves 614400
        // bytes. Dequeue cuts off whatever exceeds it.
        return width * height * 2;
    default:
        return BytesPerLine(pixelFormat, width) * height;
    }
}

// An ioctl's argument, which becomes the structure the request names where a handler takes it.
struct IoctlArgument {
    void* pointer;
    // T is deduced from the parameter of the handler being called. Nothing checks it against the
    // request, so each case in Handle must name a handler that takes exactly the structure its
    // request defines.
    template <class T>
    operator T&() const
    {
        return *static_cast<T*>(pointer);
    }
};

void CopyName(char* target, std::size_t capacity, const std::string& name)
{
    // Clearing the whole field first and copying at most capacity - 1 bytes guarantees a
    // terminating zero. Longer names are cut short.
    std::memset(target, 0, capacity);
    std::memcpy(target, name.data(), std::min(capacity - 1, name.size()));
}
// The fields of a format the device fills in for pixelFormat at width x height; the others stay.
void Describe(v4l2_pix_format& pix, std::uint32_t pixelFormat, std::uint32_t width, std::uint32_t height)
{
    pix.pixelformat = pixelFormat;
    pix.width = width;
    pix.height = height;
    pix.field = V4L2_FIELD_NONE;
    pix.bytesperline = BytesPerLine(pixelFormat, width);
    pix.sizeimage = ImageSize(pixelFormat, width, height);
}

// What the old and the extended control query both tell of control c.
template <class Query>
void Describe(Query& q, const FakeControl& c)
{
    // This wipes the id the caller asked for, so the control has to be looked up from q.id before
    // Describe runs.
    q = {};
    q.id = c.id;
    q.type = c.type;
    CopyName(reinterpret_cast<char*>(q.name), sizeof q.name, c.name);
    // The old query has 32-bit limits and the extended one 64-bit limits; casting to the field's
    // own type lets one body fill both, narrowing for the old one.
    q.minimum = static_cast<decltype(q.minimum)>(c.minimum);
    q.maximum = static_cast<decltype(q.maximum)>(c.maximum);
    q.step = static_cast<decltype(q.step)>(c.step);
    q.default_value = static_cast<decltype(q.default_value)>(c.defaultValue);
    q.flags = c.flags;
}
} // namespace

// The wake descriptor is non-blocking so that reading it in Poll returns at once even if another
// waiter drained it first.
FakeV4l2Device::FakeV4l2Device(std::string card, std::uint32_t deviceCaps)
    : m_card(std::move(card)), m_caps(deviceCaps), m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

FakeV4l2Device::~FakeV4l2Device() = default;

void FakeV4l2Device::AddFormat(FakeFormat format)
{
    std::lock_guard guard(m_lock);
    // The first format added becomes the current one, at its smallest stepwise size or its first
    // listed size. A format must therefore bring either a size list or a stepwise range.
    if (m_formats.empty()) {
        const auto size = format.sizes.empty() ? std::pair{format.stepwise->min_width, format.stepwise->min_height}
                                               : format.sizes.front();
        Describe(m_format, format.pixelFormat, size.first, size.second);
    }
    m_formats.push_back(std::move(format));
}

void FakeV4l2Device::AddControl(FakeControl control)
{
    std::lock_guard guard(m_lock);
    m_controls.push_back(std::move(control));
    // QueriedControl answers a "next control" query with the first entry whose id is larger, which
    // is the right one only while the list is sorted by id.
    std::sort(m_controls.begin(), m_controls.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
}

void FakeV4l2Device::SetExtendedControlQueries(bool supported)
{
    std::lock_guard guard(m_lock);
    m_extendedQueries = supported;
}

// Makes the next `times` "next control" queries made from this id return the same control again
// instead of moving on, as a driver stuck in its enumeration would.
void FakeV4l2Device::RepeatNextControl(std::uint32_t id, int times)
{
    std::lock_guard guard(m_lock);
    m_repeatedControl = id;
    m_repeats = times;
}

void FakeV4l2Device::SetOpenError(int error)
{
    std::lock_guard guard(m_lock);
    m_openError = error;
}

void FakeV4l2Device::SetFormatDescription(std::uint32_t pixelFormat, std::string description)
{
    std::lock_guard guard(m_lock);
    m_descriptions[pixelFormat] = std::move(description);
}

void FakeV4l2Device::SetBusInfo(std::string busInfo)
{
    std::lock_guard guard(m_lock);
    m_busInfo = std::move(busInfo);
}

// m_sequence holds the number of the next frame, so this leaves a gap that looks like dropped
// frames: after frame 4, skipping 3 makes the following frame number 8.
void FakeV4l2Device::SkipSequence(std::uint32_t count)
{
    std::lock_guard guard(m_lock);
    m_sequence += count;
}

// Plays a change made by another program: no range or read-only check, no entry in the list of
// control writes and no effect on governed controls. An unknown id is ignored.
void FakeV4l2Device::ChangeControlElsewhere(std::uint32_t id, std::int64_t value)
{
    {
        std::lock_guard guard(m_lock);
        FakeControl* c = FindControl(id);
        if (!c)
            return;
        c->value = value;
        AnnounceLocked(*c, V4L2_EVENT_CTRL_CH_VALUE);
    }
    // Waking after the lock is released spares the woken waiter from blocking on it straight away.
    // Wake itself needs no lock.
    Wake();
}

void FakeV4l2Device::SetControlFlagsElsewhere(std::uint32_t id, std::uint32_t flags)
{
    {
        std::lock_guard guard(m_lock);
        FakeControl* c = FindControl(id);
        if (!c)
            return;
        c->flags = flags;
        AnnounceLocked(*c, V4L2_EVENT_CTRL_CH_FLAGS);
    }
    Wake();
}

// Only records the rule. The governed control keeps its present flags until SetControl next writes
// the automatic one.
void FakeV4l2Device::Govern(std::uint32_t automatic, std::int64_t manualValue, std::uint32_t governed)
{
    std::lock_guard guard(m_lock);
    m_governance.push_back({automatic, manualValue, governed});
}

std::vector<std::uint32_t> FakeV4l2Device::ControlWrites() const { return Read(m_controlWrites); }

int FakeV4l2Device::Subscriptions() const
{
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_subscribed.size());
}

// The caller must hold m_lock. Changes to controls nobody subscribed to are dropped, not kept for
// a later subscription.
void FakeV4l2Device::AnnounceLocked(const FakeControl& c, std::uint32_t changes)
{
    if (std::find(m_subscribed.begin(), m_subscribed.end(), c.id) == m_subscribed.end())
        return;
    v4l2_event event{};
    event.type = V4L2_EVENT_CTRL;
    event.id = c.id;
    event.u.ctrl.changes = changes;
    event.u.ctrl.type = c.type;
    event.u.ctrl.value = static_cast<std::int32_t>(c.value);
    event.u.ctrl.flags = c.flags;
    event.u.ctrl.minimum = static_cast<std::int32_t>(c.minimum);
    event.u.ctrl.maximum = static_cast<std::int32_t>(c.maximum);
    event.u.ctrl.step = static_cast<std::int32_t>(c.step);
    event.u.ctrl.default_value = static_cast<std::int32_t>(c.defaultValue);
    // Numbers only the events really queued, so changes dropped above leave no gap in the event
    // sequence.
    event.sequence = m_eventSequence++;
    m_pendingEvents.push_back(event);
}

int FakeV4l2Device::Subscribe(v4l2_event_subscription& subscription, bool subscribe)
{
    if (!subscribe) {
        if (subscription.type == V4L2_EVENT_ALL)
            m_subscribed.clear();
        else
            std::erase(m_subscribed, subscription.id);
        m_pendingEvents.clear();
        return 0;
    }
    // Only control events of existing controls can be subscribed to. A repeated subscription
    // succeeds without a second entry, so Subscriptions counts distinct ids and a change queues
    // one event. No initial event is sent.
    if (subscription.type != V4L2_EVENT_CTRL || !FindControl(subscription.id))
        return Fail(EINVAL);
    if (std::find(m_subscribed.begin(), m_subscribed.end(), subscription.id) == m_subscribed.end())
        m_subscribed.push_back(subscription.id);
    return 0;
}

int FakeV4l2Device::DequeueEvent(v4l2_event& event)
{
    if (m_pendingEvents.empty())
        return Fail(ENOENT);
    event = m_pendingEvents.front();
    m_pendingEvents.pop_front();
    // Counted after the removal: with three events waiting, the first one handed out says that 2
    // remain.
    event.pending = static_cast<std::uint32_t>(m_pendingEvents.size());
    return 0;
}

PollResult FakeV4l2Device::PollEvent(int stopFd, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            // State is checked before the time left, so a timeout of 0 still reports an event
            // already waiting. Such an event also wins over a stop request, which is looked at
            // only while sleeping.
            std::lock_guard guard(m_lock);
            if (m_unplugged)
                return PollResult::Error;
            if (!m_pendingEvents.empty())
                return PollResult::Ready;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return PollResult::TimedOut;
        // The wake descriptor is shared with the streaming poll, so it is not drained here: a
        // short wait instead keeps both waits seeing every change.
        pollfd fds[2] = {{m_wake.get(), POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int n = ::poll(fds, 2, static_cast<int>(std::min<std::int64_t>(left.count(), 5)));
        if (n > 0 && (fds[1].revents & POLLIN))
            return PollResult::Stopped;
    }
}

// Waiting opens recheck m_holdOpens when notified, so the notification is harmless when opens are
// being held and lets them all go when they are released.
void FakeV4l2Device::HoldOpens(bool held)
{
    std::lock_guard guard(m_lock);
    m_holdOpens = held;
    m_opensReleased.notify_all();
}

int FakeV4l2Device::WaitingOpens() const
{
    std::lock_guard guard(m_lock);
    return m_waitingOpens;
}

void FakeV4l2Device::PushFrame(std::vector<std::uint8_t> bytes) { Push({Event::Frame, std::move(bytes), 0}); }

void FakeV4l2Device::PushErrorFrame() { Push({Event::ErrorFrame, {}, 0}); }

void FakeV4l2Device::PushDequeueError(int error) { Push({Event::Error, {}, error}); }

// Scripted events are served in the order pushed, one per dequeue. They stay queued until the
// stream runs and, except for dequeue errors, until a buffer is free to carry them.
void FakeV4l2Device::Push(Event event)
{
    {
        std::lock_guard guard(m_lock);
        m_events.push_back(std::move(event));
    }
    Wake();
}

void FakeV4l2Device::SetLiveFrames(bool live)
{
    {
        std::lock_guard guard(m_lock);
        m_live = live;
        // The first live frame is due at once. Restarting the schedule here also keeps the time
        // spent switched off from turning into a burst of overdue frames.
        m_nextLiveFrame = std::chrono::steady_clock::now();
    }
    Wake();
}

// The next `count` calls of this request fail with `error`, after which it works again. A second
// call for the same request replaces the first setting.
void FakeV4l2Device::FailIoctl(unsigned long request, int error, int count)
{
    std::lock_guard guard(m_lock);
    m_failures[request] = {error, count};
}

void FakeV4l2Device::FailMmap(bool fail)
{
    std::lock_guard guard(m_lock);
    m_failMmap = fail;
}

void FakeV4l2Device::Unplug()
{
    {
        std::lock_guard guard(m_lock);
        m_unplugged = true;
    }
    Wake();
}

template <class T>
T FakeV4l2Device::Read(const T& member) const
{
    // The return value is copied before the guard releases the lock, so callers get a consistent
    // snapshot even of a whole vector or format.
    std::lock_guard guard(m_lock);
    return member;
}

int FakeV4l2Device::OpenHandles() const { return Read(m_openHandles); }

int FakeV4l2Device::LiveMappings() const { return Read(m_liveMappings); }

int FakeV4l2Device::StreamOnCount() const { return Read(m_streamOns); }

bool FakeV4l2Device::Streaming() const
{
    std::lock_guard guard(m_lock);
    // Unplug leaves m_streaming as it was, so both flags are needed to tell whether frames can
    // still flow.
    return m_streaming && !m_unplugged;
}

int FakeV4l2Device::QueuedBuffers() const
{
    std::lock_guard guard(m_lock);
    return static_cast<int>(
        std::count_if(m_buffers.begin(), m_buffers.end(), [](const Buffer& b) { return b.queued; }));
}

v4l2_pix_format FakeV4l2Device::CurrentFormat() const { return Read(m_format); }

v4l2_fract FakeV4l2Device::CurrentInterval() const { return Read(m_interval); }

// The member pointer selects which field to report, so values and button presses share one lookup.
// An unknown id gives -1, which a control with a negative range could also hold.
template <class T>
std::int64_t FakeV4l2Device::ReadControl(std::uint32_t id, T FakeControl::*field) const
{
    std::lock_guard guard(m_lock);
    for (const auto& c : m_controls)
        if (c.id == id)
            return c.*field;
    return -1;
}

std::int64_t FakeV4l2Device::ControlValue(std::uint32_t id) const { return ReadControl(id, &FakeControl::value); }

int FakeV4l2Device::ButtonPresses(std::uint32_t id) const
{
    return static_cast<int>(ReadControl(id, &FakeControl::presses));
}

// Blocks with no timeout until other threads have dequeued every pushed event. Dequeue notifies
// while it still holds the lock, so the last frame is completely written by the time this returns.
void FakeV4l2Device::WaitUntilServed() const
{
    std::unique_lock guard(m_lock);
    m_served.wait(guard, [&] { return m_events.empty(); });
}

// Waiting releases the lock, so a test can watch WaitingOpens and call HoldOpens meanwhile. The
// error is read after the wait, so one set during the hold applies to the opens being held.
int FakeV4l2Device::OpenError() const
{
    std::unique_lock guard(m_lock);
    ++m_waitingOpens;
    m_opensReleased.wait(guard, [&] { return !m_holdOpens; });
    --m_waitingOpens;
    return m_openError;
}

void FakeV4l2Device::HandleOpened()
{
    std::lock_guard guard(m_lock);
    ++m_openHandles;
}

// Mappings count as well as handles, because Mmap gives out pointers straight into the buffers'
// memory and clearing them would leave those pointers dangling.
void FakeV4l2Device::HandleClosed()
{
    std::lock_guard guard(m_lock);
    --m_openHandles;
    // The last close ends streaming and frees the buffers, as the kernel does.
    if (m_openHandles == 0 && m_liveMappings == 0) {
        m_streaming = false;
        m_buffers.clear();
    }
}

// Adds to the eventfd counter, which stays readable until it is read. Several wakes before that
// merge into one, so waiters must recheck the state rather than count wakes.
void FakeV4l2Device::Wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wake.get(), &one, sizeof one);
}

int FakeV4l2Device::Fail(int error)
{
    errno = error;
    return -1;
}

// Takes the lock for all the handlers, which rely on it being held. An unplugged device answers
// ENODEV before injected failures are considered, so these are not used up by it.
int FakeV4l2Device::Ioctl(unsigned long request, void* argument)
{
    std::lock_guard guard(m_lock);
    if (m_unplugged)
        return Fail(ENODEV);
    auto failure = m_failures.find(request);
    if (failure != m_failures.end() && failure->second.second > 0) {
        // Copied first, because erasing the entry invalidates the iterator.
        const int error = failure->second.first;
        if (--failure->second.second == 0)
            m_failures.erase(failure);
        return Fail(error);
    }
    return Handle(request, argument);
}

// The pointer leads into m_controls and is good only under the lock: AddControl may move the
// elements when it appends and sorts.
FakeControl* FakeV4l2Device::FindControl(std::uint32_t id)
{
    for (auto& c : m_controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

const FakeFormat* FakeV4l2Device::FindFormat(std::uint32_t pixelFormat) const
{
    auto it = std::find_if(m_formats.begin(), m_formats.end(),
                           [&](const FakeFormat& f) { return f.pixelFormat == pixelFormat; });
    return it != m_formats.end() ? &*it : nullptr;
}

int FakeV4l2Device::Handle(unsigned long request, void* argument)
{
    const IoctlArgument arg{argument};
    switch (request) {
    case VIDIOC_QUERYCAP:
        return QueryCapability(arg);
    // Formats, sizes and frame rates.
    case VIDIOC_ENUM_FMT:
        return EnumFormat(arg);
    case VIDIOC_ENUM_FRAMESIZES:
        return EnumFrameSizes(arg);
    case VIDIOC_ENUM_FRAMEINTERVALS:
        return EnumFrameIntervals(arg);
    case VIDIOC_G_FMT:
        return GetFormat(arg);
    // Trying and setting share one handler, so a format that was tried gets the same adjustment
    // when it is set.
    case VIDIOC_TRY_FMT:
        return SetFormat(arg, false);
    case VIDIOC_S_FMT:
        return SetFormat(arg, true);
    case VIDIOC_G_PARM:
        return StreamParameters(arg, false);
    case VIDIOC_S_PARM:
        return StreamParameters(arg, true);
    // Buffers and streaming.
    case VIDIOC_REQBUFS:
        return RequestBuffers(arg);
    case VIDIOC_QUERYBUF:
        return QueryBuffer(arg);
    case VIDIOC_QBUF:
        return Queue(arg);
    case VIDIOC_DQBUF:
        return Dequeue(arg);
    case VIDIOC_STREAMON:
        return StreamOn();
    case VIDIOC_STREAMOFF:
        return StreamOff();
    // Controls.
    case VIDIOC_QUERYCTRL:
        return QueryControl(arg);
    case VIDIOC_QUERY_EXT_CTRL:
        return QueryExtControl(arg);
    case VIDIOC_QUERYMENU:
        return QueryMenu(arg);
    case VIDIOC_G_CTRL:
        return GetControl(arg);
    case VIDIOC_S_CTRL:
        return SetControl(arg);
    case VIDIOC_G_EXT_CTRLS:
        return ExtControls(arg, false);
    case VIDIOC_S_EXT_CTRLS:
        return ExtControls(arg, true);
    // Events.
    case VIDIOC_SUBSCRIBE_EVENT:
        return Subscribe(arg, true);
    case VIDIOC_UNSUBSCRIBE_EVENT:
        return Subscribe(arg, false);
    case VIDIOC_DQEVENT:
        return DequeueEvent(arg);
    // ENOTTY is what the kernel returns for a request a driver does not implement, so callers can
    // tell it from a bad argument, which gives EINVAL.
    default:
        return Fail(ENOTTY);
    }
}

int FakeV4l2Device::QueryCapability(v4l2_capability& cap)
{
    cap = {};
    CopyName(reinterpret_cast<char*>(cap.driver), sizeof cap.driver, "fake");
    CopyName(reinterpret_cast<char*>(cap.card), sizeof cap.card, m_card);
    CopyName(reinterpret_cast<char*>(cap.bus_info), sizeof cap.bus_info, m_busInfo);
    cap.device_caps = m_caps;
    // V4L2_CAP_DEVICE_CAPS tells callers that device_caps is filled in; without it they must
    // ignore that field.
    cap.capabilities = m_caps | V4L2_CAP_DEVICE_CAPS;
    return 0;
}

int FakeV4l2Device::EnumFormat(v4l2_fmtdesc& desc)
{
    // Callers enumerate by raising the index until EINVAL, so running past the end is the normal
    // way to finish.
    if (desc.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || desc.index >= m_formats.size())
        return Fail(EINVAL);
    desc.pixelformat = m_formats[desc.index].pixelFormat;
    const auto described = m_descriptions.find(desc.pixelformat);
    CopyName(reinterpret_cast<char*>(desc.description), sizeof desc.description,
             described != m_descriptions.end() ? described->second : "fake format");
    desc.flags = desc.pixelformat == V4L2_PIX_FMT_MJPEG ? V4L2_FMT_FLAG_COMPRESSED : 0;
    return 0;
}

int FakeV4l2Device::EnumFrameSizes(v4l2_frmsizeenum& size)
{
    const FakeFormat* format = FindFormat(size.pixel_format);
    if (!format)
        return Fail(EINVAL);
    // A stepwise range is reported as a single entry at index 0 and takes precedence over listed
    // sizes.
    if (format->stepwise) {
        if (size.index != 0)
            return Fail(EINVAL);
        size.type = V4L2_FRMSIZE_TYPE_STEPWISE;
        size.stepwise = *format->stepwise;
        return 0;
    }
    if (size.index >= format->sizes.size())
        return Fail(EINVAL);
    size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
    size.discrete = {format->sizes[size.index].first, format->sizes[size.index].second};
    return 0;
}

int FakeV4l2Device::EnumFrameIntervals(v4l2_frmivalenum& interval)
{
    const FakeFormat* format = FindFormat(interval.pixel_format);
    // As with sizes, a range is one entry at index 0. The width and height in the request are not
    // looked at: a format has the same intervals at every size.
    if (format && format->intervalRange && interval.index == 0) {
        interval.type = V4L2_FRMIVAL_TYPE_STEPWISE;
        interval.stepwise = *format->intervalRange;
        return 0;
    }
    if (!format || format->intervalRange || interval.index >= format->intervals.size())
        return Fail(EINVAL);
    interval.type = V4L2_FRMIVAL_TYPE_DISCRETE;
    interval.discrete = format->intervals[interval.index];
    return 0;
}

int FakeV4l2Device::GetFormat(v4l2_format& format)
{
    if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return Fail(EINVAL);
    format.fmt.pix = m_format;
    return 0;
}

// Adjusts an unsupported request instead of refusing it. An unknown pixel format becomes the first
// one added, and a stepwise size is clamped into its range. An unlisted size becomes the first
// listed, not the nearest: with 640 x 480 and 1280 x 720 on offer, 1200 x 700 yields 640 x 480.
int FakeV4l2Device::SetFormat(v4l2_format& format, bool apply)
{
    if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || m_formats.empty())
        return Fail(EINVAL);
    auto& pix = format.fmt.pix;
    const FakeFormat* found = FindFormat(pix.pixelformat);
    const FakeFormat& chosen = found ? *found : m_formats.front();
    std::pair<std::uint32_t, std::uint32_t> size{pix.width, pix.height};
    if (chosen.stepwise) {
        const auto& s = *chosen.stepwise;
        size.first = std::clamp(size.first, s.min_width, s.max_width);
        size.second = std::clamp(size.second, s.min_height, s.max_height);
    } else if (std::find(chosen.sizes.begin(), chosen.sizes.end(), size) == chosen.sizes.end()) {
        size = chosen.sizes.front();
    }
    // Only setting is refused during streaming; trying a format stays possible. The check precedes
    // Describe, so a refused request comes back unchanged.
    if (apply && m_streaming)
        return Fail(EBUSY);
    Describe(pix, chosen.pixelFormat, size.first, size.second);
    if (apply)
        m_format = pix;
    return 0;
}

int FakeV4l2Device::StreamParameters(v4l2_streamparm& parm, bool set)
{
    if (parm.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return Fail(EINVAL);
    // A zero denominator is ignored, as Dequeue divides by it to schedule live frames. The reply
    // carries the interval in force, so the caller sees whether its request was taken.
    if (set && parm.parm.capture.timeperframe.denominator != 0)
        m_interval = parm.parm.capture.timeperframe;
    parm.parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
    parm.parm.capture.timeperframe = m_interval;
    return 0;
}

int FakeV4l2Device::RequestBuffers(v4l2_requestbuffers& req)
{
    if (req.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || req.memory != V4L2_MEMORY_MMAP)
        return Fail(EINVAL);
    // Replacing the buffers would free memory that mappings still point into, so all of them must
    // be unmapped first.
    if (m_streaming || m_liveMappings > 0)
        return Fail(EBUSY);
    m_buffers.clear();
    // At most 8 buffers are granted and the reply says how many; a count of 0 frees them all.
    // Their size follows the format current now, so the format has to be set before this call.
    m_buffers.resize(std::min<std::uint32_t>(req.count, 8));
    for (auto& b : m_buffers)
        b.memory.assign(m_format.sizeimage, 0);
    req.count = static_cast<std::uint32_t>(m_buffers.size());
    return 0;
}

int FakeV4l2Device::QueryBuffer(v4l2_buffer& buf)
{
    if (buf.index >= m_buffers.size())
        return Fail(EINVAL);
    buf.length = static_cast<std::uint32_t>(m_buffers[buf.index].memory.size());
    // The offset is only a token for Mmap that encodes the index: buffer 2 gives 134217728.
    buf.m.offset = static_cast<std::uint32_t>(buf.index * kBufferStride);
    buf.flags = m_buffers[buf.index].queued ? V4L2_BUF_FLAG_QUEUED : 0;
    return 0;
}

int FakeV4l2Device::Queue(v4l2_buffer& buf)
{
    if (buf.index >= m_buffers.size() || m_buffers[buf.index].queued || buf.memory != V4L2_MEMORY_MMAP)
        return Fail(EINVAL);
    m_buffers[buf.index].queued = true;
    // A waiting frame may have lacked only this buffer, so a sleeping Poll has to look again.
    Wake();
    return 0;
}

int FakeV4l2Device::StreamOn()
{
    if (m_buffers.empty())
        return Fail(EINVAL);
    m_streaming = true;
    ++m_streamOns;
    Wake();
    return 0;
}

int FakeV4l2Device::StreamOff()
{
    // Every buffer leaves the queue, so the caller has to queue them again before frames can
    // arrive after a restart. Scripted events not yet served are kept.
    m_streaming = false;
    for (auto& b : m_buffers)
        b.queued = false;
    return 0;
}

// With ids 10, 20 and 30, a query for 10 with the next flag finds 20, and without it finds 10
// itself. While a repeat is set for 10, the flagged query finds 10 again and uses up one repeat.
// The compound flag is stripped and has no effect on the result.
const FakeControl* FakeV4l2Device::QueriedControl(std::uint32_t idField)
{
    const bool next = idField & V4L2_CTRL_FLAG_NEXT_CTRL;
    const std::uint32_t id = idField & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
    const bool repeat = next && m_repeats > 0 && id == m_repeatedControl;
    if (repeat)
        --m_repeats;
    for (const auto& c : m_controls)
        if (next && !repeat ? c.id > id : c.id == id)
            return &c;
    return nullptr;
}

int FakeV4l2Device::QueryControl(v4l2_queryctrl& q)
{
    const FakeControl* found = QueriedControl(q.id);
    if (!found)
        return Fail(EINVAL);
    Describe(q, *found);
    return 0;
}

int FakeV4l2Device::QueryExtControl(v4l2_query_ext_ctrl& q)
{
    // ENOTTY imitates a kernel without this request, which leaves callers to fall back on the
    // older query.
    if (!m_extendedQueries)
        return Fail(ENOTTY);
    const FakeControl* found = QueriedControl(q.id);
    if (!found)
        return Fail(EINVAL);
    Describe(q, *found);
    q.elems = 1;
    q.elem_size = 4;
    return 0;
}

int FakeV4l2Device::QueryMenu(v4l2_querymenu& item)
{
    const FakeControl* c = FindControl(item.id);
    if (!c || item.index < c->minimum || item.index > c->maximum)
        return Fail(EINVAL);
    // Entries are stored from the control's minimum on, not from 0: with a minimum of 1, menu
    // index 3 is stored entry 2.
    const std::size_t at = static_cast<std::size_t>(item.index - c->minimum);
    if (c->type == V4L2_CTRL_TYPE_INTEGER_MENU) {
        if (at >= c->integerMenu.size())
            return Fail(EINVAL);
        item.value = c->integerMenu[at];
    } else {
        // An empty name marks a gap in the menu. It is refused like an index out of range, so
        // callers must go on to the next index up to the maximum.
        if (at >= c->menu.size() || c->menu[at].empty())
            return Fail(EINVAL);
        CopyName(reinterpret_cast<char*>(item.name), sizeof item.name, c->menu[at]);
    }
    return 0;
}

int FakeV4l2Device::GetControl(v4l2_control& ctrl)
{
    const FakeControl* c = FindControl(ctrl.id);
    if (!c || c->type == V4L2_CTRL_TYPE_CTRL_CLASS)
        return Fail(EINVAL);
    // A button has no value to read, whatever its flags say.
    if (c->flags & V4L2_CTRL_FLAG_WRITE_ONLY || c->type == V4L2_CTRL_TYPE_BUTTON)
        return Fail(EACCES);
    ctrl.value = static_cast<std::int32_t>(c->value);
    return 0;
}

int FakeV4l2Device::SetControl(v4l2_control& ctrl)
{
    // Recorded before any check, so refused writes and unknown ids appear in ControlWrites too.
    m_controlWrites.push_back(ctrl.id);
    FakeControl* c = FindControl(ctrl.id);
    if (!c || c->type == V4L2_CTRL_TYPE_CTRL_CLASS)
        return Fail(EINVAL);
    if (c->flags & V4L2_CTRL_FLAG_READ_ONLY)
        return Fail(EACCES);
    if (c->type == V4L2_CTRL_TYPE_BUTTON) {
        ++c->presses;
        return 0;
    }
    if (ctrl.value < c->minimum || ctrl.value > c->maximum)
        return Fail(ERANGE);
    c->value = ctrl.value;
    // Under a rule with a manual value of 1, writing 1 makes the governed control active and
    // writing anything else makes it inactive. An event goes out only if the flag really changed,
    // so repeating the same write stays silent.
    for (const Governance& g : m_governance)
        if (g.automatic == c->id)
            if (FakeControl* governed = FindControl(g.governed)) {
                const std::uint32_t before = governed->flags;
                if (c->value == g.manualValue)
                    governed->flags &= ~static_cast<std::uint32_t>(V4L2_CTRL_FLAG_INACTIVE);
                else
                    governed->flags |= V4L2_CTRL_FLAG_INACTIVE;
                if (governed->flags != before)
                    AnnounceLocked(*governed, V4L2_EVENT_CTRL_CH_FLAGS);
            }
    return 0;
}

int FakeV4l2Device::ExtControls(v4l2_ext_controls& list, bool set)
{
    for (std::uint32_t i = 0; i < list.count; ++i) {
        auto& one = list.controls[i];
        FakeControl* c = FindControl(one.id);
        if (!c) {
            list.error_idx = i;
            return Fail(EINVAL);
        }
        if (!set) {
            // The value fields share a union, so on a little-endian machine a caller reading the
            // 32-bit one gets the low half of this.
            one.value64 = c->value;
        } else if (c->flags & V4L2_CTRL_FLAG_READ_ONLY) {
            return Fail(EACCES);
        } else {
            // Callers fill in value64 only for 64-bit controls; for the others its upper half may
            // be leftover data.
            c->value = c->type == V4L2_CTRL_TYPE_INTEGER64 ? one.value64 : one.value;
        }
    }
    return 0;
}

// Has to agree with Dequeue on what can be served, or Poll would announce frames that then fail
// with EAGAIN. An error event needs no buffer, since Dequeue reports it before looking for one.
// The caller holds m_lock.
bool FakeV4l2Device::ReadyLocked() const
{
    if (m_unplugged)
        return true;
    if (!m_streaming)
        return false;
    const bool bufferQueued = std::any_of(m_buffers.begin(), m_buffers.end(), [](const Buffer& b) { return b.queued; });
    if (!m_events.empty())
        return m_events.front().kind == Event::Error || bufferQueued;
    return m_live && bufferQueued && std::chrono::steady_clock::now() >= m_nextLiveFrame;
}

int FakeV4l2Device::Dequeue(v4l2_buffer& buffer)
{
    if (!m_streaming || buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return Fail(EINVAL);
    if (!m_events.empty() && m_events.front().kind == Event::Error) {
        const int error = m_events.front().error;
        m_events.pop_front();
        // A device that reports ENODEV is gone for good, so every later ioctl, mapping and poll
        // has to fail as well.
        if (error == ENODEV)
            m_unplugged = true;
        m_served.notify_all();
        return Fail(error);
    }
    // Takes the queued buffer with the lowest index, whatever order the buffers were queued in.
    auto queued = std::find_if(m_buffers.begin(), m_buffers.end(), [](const Buffer& b) { return b.queued; });
    if (queued == m_buffers.end())
        return Fail(EAGAIN);
    Buffer& b = *queued;
    std::uint32_t used = 0;
    std::uint32_t flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | V4L2_BUF_FLAG_DONE;
    if (!m_events.empty()) {
        Event event = std::move(m_events.front());
        m_events.pop_front();
        m_served.notify_all();
        if (event.kind == Event::ErrorFrame) {
            // A damaged frame still takes a buffer and a sequence number, but carries 0 bytes.
            flags |= V4L2_BUF_FLAG_ERROR;
        } else {
            used = static_cast<std::uint32_t>(std::min(event.bytes.size(), b.memory.size()));
            std::memcpy(b.memory.data(), event.bytes.data(), used);
        }
    } else if (m_live && std::chrono::steady_clock::now() >= m_nextLiveFrame) {
        if (m_format.pixelformat == V4L2_PIX_FMT_MJPEG || m_format.pixelformat == V4L2_PIX_FMT_JPEG) {
            // A real picture, as a webcam sends it: 4:2:2 JPEG of the moving bars.
            const std::vector<std::uint8_t> jpeg = test_pattern::Jpeg(static_cast<int>(m_format.width),
                                                                      static_cast<int>(m_format.height),
                                                                      static_cast<int>(m_sequence), TJSAMP_422);
            used = static_cast<std::uint32_t>(std::min(jpeg.size(), b.memory.size()));
            std::memcpy(b.memory.data(), jpeg.data(), used);
        } else {
            used = static_cast<std::uint32_t>(b.memory.size());
            // Each frame has one uniform value that changes with its number: frame 0 is filled
            // with 64, frame 63 with 127 and frame 64 with 64 again, so neighbouring frames can be
            // told apart.
            std::fill(b.memory.begin(), b.memory.end(), static_cast<std::uint8_t>(0x40 + (m_sequence % 64)));
        }
        // Advances from the previous due time, not from now, so a late reader does not lower the
        // average rate. An interval of 1/30 adds 33333 microseconds.
        m_nextLiveFrame += std::chrono::microseconds(1'000'000ll * m_interval.numerator / m_interval.denominator);
    } else {
        return Fail(EAGAIN);
    }
    b.queued = false;
    // Timestamps advance by one interval per delivered frame and ignore the real clock, which
    // keeps their spacing exact however slowly the test runs.
    m_timestampUs += 1'000'000ll * m_interval.numerator / std::max<std::uint32_t>(m_interval.denominator, 1);
    buffer.index = static_cast<std::uint32_t>(queued - m_buffers.begin());
    buffer.bytesused = used;
    buffer.flags = flags;
    buffer.field = V4L2_FIELD_NONE;
    buffer.sequence = m_sequence++;
    // 1033333 microseconds become 1 second and 33333 microseconds.
    buffer.timestamp.tv_sec = m_timestampUs / 1'000'000;
    buffer.timestamp.tv_usec = m_timestampUs % 1'000'000;
    buffer.length = static_cast<std::uint32_t>(b.memory.size());
    return 0;
}

// Nothing is really mapped: the result points into the buffer's own memory. Failure gives a null
// pointer with errno set, unlike mmap, which returns MAP_FAILED.
void* FakeV4l2Device::Mmap(std::size_t length, std::int64_t offset)
{
    std::lock_guard guard(m_lock);
    if (m_unplugged || m_failMmap) {
        errno = m_unplugged ? ENODEV : ENOMEM;
        return nullptr;
    }
    const std::size_t index = static_cast<std::size_t>(offset / kBufferStride);
    // The offset must be exactly one that QueryBuffer gave out. A length shorter than the buffer
    // is accepted, a longer one is not.
    if (offset % kBufferStride != 0 || index >= m_buffers.size() || length > m_buffers[index].memory.size()) {
        errno = EINVAL;
        return nullptr;
    }
    ++m_buffers[index].mappings;
    ++m_liveMappings;
    return m_buffers[index].memory.data();
}

int FakeV4l2Device::Munmap(void* address, std::size_t)
{
    std::lock_guard guard(m_lock);
    // Found by start address alone; the length is ignored. A buffer mapped twice has to be
    // unmapped twice, and one unmapping too many gives EINVAL.
    for (auto& b : m_buffers)
        if (b.memory.data() == address && b.mappings > 0) {
            --b.mappings;
            --m_liveMappings;
            return 0;
        }
    return Fail(EINVAL);
}

PollResult FakeV4l2Device::Poll(int stopFd, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd stop{stopFd, POLLIN, 0};
        // The stop descriptor is checked first in each round, so a stop request wins even when
        // frames are always ready.
        if (::poll(&stop, 1, 0) > 0)
            return PollResult::Stopped;
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        {
            std::lock_guard guard(m_lock);
            if (m_unplugged)
                return PollResult::Error;
            if (ReadyLocked())
                return PollResult::Ready;
            // Live frames fall due by the clock with no Wake, so the sleep must end by itself. The
            // added millisecond makes up for rounding down: 12.7 ms becomes 13, not 12, which
            // would wake too early.
            if (m_live && m_streaming) {
                const auto untilFrame = std::chrono::duration_cast<std::chrono::milliseconds>(
                                            m_nextLiveFrame - std::chrono::steady_clock::now()) +
                                        std::chrono::milliseconds(1);
                wait = std::min(wait, untilFrame);
            }
        }
        // Tested after readiness, so a timeout of 0 still reports a frame that is already
        // available.
        if (std::chrono::steady_clock::now() >= deadline)
            return PollResult::TimedOut;
        pollfd fds[2] = {{m_wake.get(), POLLIN, 0}, {stopFd, POLLIN, 0}};
        // A negative timeout would make poll wait for ever, so an overdue frame is clamped to 0.
        const int n = ::poll(fds, 2, static_cast<int>(std::max<std::int64_t>(wait.count(), 0)));
        if (n > 0 && (fds[1].revents & POLLIN))
            return PollResult::Stopped;
        // Draining comes before the next round's state check, so a change made in between either
        // is seen by that check or makes the descriptor readable again.
        if (n > 0 && (fds[0].revents & POLLIN)) {
            std::uint64_t drained;
            [[maybe_unused]] const auto got = ::read(m_wake.get(), &drained, sizeof drained);
        }
    }
}

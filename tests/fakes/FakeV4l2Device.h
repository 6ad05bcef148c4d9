// A fake V4L2 capture device: formats, controls and frames it serves, and the faults it injects.
#pragma once

#include <linux/videodev2.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/devices/UniqueFd.h"
#include "platform/media/devices/V4l2Device.h"

struct FakeFormat {
    std::uint32_t pixelFormat = V4L2_PIX_FMT_YUYV;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    // Set for a stepwise size range instead of discrete sizes.
    std::optional<v4l2_frmsize_stepwise> stepwise;
    std::vector<v4l2_fract> intervals{{1, 30}};
    // Set for a stepwise interval range instead of the discrete intervals.
    std::optional<v4l2_frmival_stepwise> intervalRange;
};

struct FakeControl {
    std::uint32_t id = 0;
    std::uint32_t type = V4L2_CTRL_TYPE_INTEGER;
    std::string name;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::uint64_t step = 1;
    std::int64_t defaultValue = 0;
    std::uint32_t flags = 0;
    std::vector<std::string> menu;         // names of a menu, by index from minimum
    std::vector<std::int64_t> integerMenu; // values of an integer menu
    std::int64_t value = 0;
    int presses = 0; // times a button was pressed
};

// One device node. Tests configure it, hand it to a FakeV4l2System, and read back what the
// code under test did to it. Every member is thread-safe.
class FakeV4l2Device {
public:
    explicit FakeV4l2Device(std::string card, std::uint32_t deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING);
    ~FakeV4l2Device();

    // Configuration.
    void AddFormat(FakeFormat format);
    void AddControl(FakeControl control);
    // Off: the driver knows only the old VIDIOC_QUERYCTRL.
    void SetExtendedControlQueries(bool supported);
    // The next times a "next control" query asks after control id, it answers with id again,
    // as a buggy driver whose walk does not advance.
    void RepeatNextControl(std::uint32_t id, int times);
    // Open fails with this errno (0: open works).
    void SetOpenError(int error);
    // The description VIDIOC_ENUM_FMT gives a pixel format (default "fake format").
    void SetFormatDescription(std::uint32_t pixelFormat, std::string description);
    // The bus the driver reports (default "platform:fake").
    void SetBusInfo(std::string busInfo);
    // While held, an open waits (as one of a device that is slow to wake up does) until released.
    void HoldOpens(bool held);
    // Opens waiting now.
    int WaitingOpens() const;

    // Frames and faults, served one per dequeue in the order given.
    void PushFrame(std::vector<std::uint8_t> bytes);
    void PushErrorFrame();            // a buffer the driver flags V4L2_BUF_FLAG_ERROR
    void PushDequeueError(int error); // the dequeue fails with errno (EAGAIN, EINTR, EIO, ENODEV)
    // Once the pushed frames are used, serve a generated frame each frame interval, forever:
    // flat grey whose level climbs frame by frame, or for (M)JPEG the moving test pattern.
    void SetLiveFrames(bool live);
    // The next count calls of this ioctl fail with errno (count 0 clears the fault).
    void FailIoctl(unsigned long request, int error, int count = 1);
    void FailMmap(bool fail);
    // The device vanishes: every call fails with ENODEV and polls report an error.
    void Unplug();
    // The driver numbers the next frame count higher than it would, as one that had no buffer
    // for count frames.
    void SkipSequence(std::uint32_t count);
    // Another program changes a control's value or flags: subscribers to the control's events
    // get one (the code under test's own changes send none, as the driver does for the handle
    // that made them).
    void ChangeControlElsewhere(std::uint32_t id, std::int64_t value);
    void SetControlFlagsElsewhere(std::uint32_t id, std::uint32_t flags);
    // Controls whose events are subscribed to now.
    int Subscriptions() const;
    // While automatic's value is not manualValue, governed is inactive (as exposure time is
    // under an automatic exposure mode).
    void Govern(std::uint32_t automatic, std::int64_t manualValue, std::uint32_t governed);

    // What the code under test did.
    int OpenHandles() const;
    int LiveMappings() const;
    int StreamOnCount() const;
    // Streaming, and still plugged in.
    bool Streaming() const;
    int QueuedBuffers() const;
    v4l2_pix_format CurrentFormat() const;
    v4l2_fract CurrentInterval() const;
    std::int64_t ControlValue(std::uint32_t id) const;
    int ButtonPresses(std::uint32_t id) const;
    // The controls set through VIDIOC_S_CTRL, in order, values the driver took or refused alike.
    std::vector<std::uint32_t> ControlWrites() const;
    // Waits until every pushed frame and fault was dequeued.
    void WaitUntilServed() const;

    // Used by the open handle.
    // Waits while opens are held, then gives the errno an open fails with (0: it works).
    int OpenError() const;
    void HandleOpened();
    void HandleClosed();
    int Ioctl(unsigned long request, void* argument);
    void* Mmap(std::size_t length, std::int64_t offset);
    int Munmap(void* address, std::size_t length);
    PollResult Poll(int stopFd, int timeoutMs);
    PollResult PollEvent(int stopFd, int timeoutMs);

private:
    struct Event {
        enum Kind { Frame, ErrorFrame, Error } kind;
        std::vector<std::uint8_t> bytes;
        int error = 0;
    };
    struct Buffer {
        std::vector<std::uint8_t> memory;
        bool queued = false;
        int mappings = 0;
    };

    int Fail(int error);
    void Push(Event event);
    // A member read under the lock.
    template <class T>
    T Read(const T& member) const;
    // A field of control id read under the lock, -1 for no such control.
    template <class T>
    std::int64_t ReadControl(std::uint32_t id, T FakeControl::*field) const;

    // The ioctls, called with the lock held; each fails as the driver would (errno, -1).
    int Handle(unsigned long request, void* argument);
    int QueryCapability(v4l2_capability& cap);
    int EnumFormat(v4l2_fmtdesc& desc);
    int EnumFrameSizes(v4l2_frmsizeenum& size);
    int EnumFrameIntervals(v4l2_frmivalenum& interval);
    int GetFormat(v4l2_format& format);
    // Adjusts format to one the device offers; apply makes it current (VIDIOC_S_FMT).
    int SetFormat(v4l2_format& format, bool apply);
    int StreamParameters(v4l2_streamparm& parm, bool set);
    int RequestBuffers(v4l2_requestbuffers& req);
    int QueryBuffer(v4l2_buffer& buf);
    int Queue(v4l2_buffer& buf);
    int Dequeue(v4l2_buffer& buffer);
    int StreamOn();
    int StreamOff();
    // The control a query names: id itself, or with V4L2_CTRL_FLAG_NEXT_CTRL the one after it.
    const FakeControl* QueriedControl(std::uint32_t idField);
    int QueryControl(v4l2_queryctrl& q);
    int QueryExtControl(v4l2_query_ext_ctrl& q);
    int QueryMenu(v4l2_querymenu& item);
    int GetControl(v4l2_control& ctrl);
    int SetControl(v4l2_control& ctrl);
    int ExtControls(v4l2_ext_controls& list, bool set);
    int Subscribe(v4l2_event_subscription& subscription, bool subscribe);
    int DequeueEvent(v4l2_event& event);
    // Queues a control event for control c if it is subscribed to.
    void AnnounceLocked(const FakeControl& c, std::uint32_t changes);

    bool ReadyLocked() const;
    FakeControl* FindControl(std::uint32_t id);
    const FakeFormat* FindFormat(std::uint32_t pixelFormat) const;
    void Wake();

    mutable std::mutex m_lock;
    mutable std::condition_variable m_served;
    std::string m_card;
    std::uint32_t m_caps;
    std::vector<FakeFormat> m_formats;
    std::vector<FakeControl> m_controls;
    bool m_extendedQueries = true;
    std::uint32_t m_repeatedControl = 0;
    int m_repeats = 0;
    int m_openError = 0;
    bool m_holdOpens = false;
    mutable int m_waitingOpens = 0;
    mutable std::condition_variable m_opensReleased;
    std::deque<Event> m_events;
    bool m_live = false;
    std::chrono::steady_clock::time_point m_nextLiveFrame{};
    std::map<unsigned long, std::pair<int, int>> m_failures;
    bool m_failMmap = false;
    bool m_unplugged = false;
    int m_openHandles = 0;
    int m_liveMappings = 0;
    int m_streamOns = 0;
    bool m_streaming = false;
    std::vector<Buffer> m_buffers;
    v4l2_pix_format m_format{};
    v4l2_fract m_interval{1, 30};
    std::uint32_t m_sequence = 0;
    std::map<std::uint32_t, std::string> m_descriptions;
    std::string m_busInfo = "platform:fake";
    std::vector<std::uint32_t> m_subscribed;
    std::vector<std::uint32_t> m_controlWrites;
    struct Governance {
        std::uint32_t automatic;
        std::int64_t manualValue;
        std::uint32_t governed;
    };
    std::vector<Governance> m_governance;
    std::deque<v4l2_event> m_pendingEvents;
    std::uint32_t m_eventSequence = 0;
    std::int64_t m_timestampUs = 1'000'000;
    UniqueFd m_wake;
};

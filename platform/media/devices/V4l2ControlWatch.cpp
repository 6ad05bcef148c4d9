// Subscribing to V4L2_EVENT_CTRL and taking the events off the node on the watch's thread.
#include "platform/media/devices/V4l2ControlWatch.h"

#include <linux/videodev2.h>
#include <sys/eventfd.h>

#include <cerrno>

namespace {
// Longest single wait in Run, in milliseconds. A timeout merely starts the next wait; stopping
// goes through the eventfd, so it doesn't depend on this value.
constexpr int kWaitMs = 500;

// V4L2_EVENT_ALL removes every event subscription of this open node, including any made outside
// the watch.
void UnsubscribeAll(V4l2Device& device)
{
    v4l2_event_subscription all{};
    all.type = V4L2_EVENT_ALL;
    IoctlRetrying(device, VIDIOC_UNSUBSCRIBE_EVENT, &all);
}
} // namespace

std::unique_ptr<V4l2ControlWatch> V4l2ControlWatch::Start(V4l2Device& device, const std::vector<std::uint32_t>& ids,
                                                          Changed changed, int* error)
{
    for (const std::uint32_t id : ids) {
        v4l2_event_subscription subscription{};
        subscription.type = V4L2_EVENT_CTRL;
        subscription.id = id;
        if (IoctlRetrying(device, VIDIOC_SUBSCRIBE_EVENT, &subscription) != 0) {
            // Read errno before UnsubscribeAll, whose own ioctl may overwrite it. If the third of
            // three ids is refused, the first two are unsubscribed again.
            if (error)
                *error = errno;
            UnsubscribeAll(device);
            return nullptr;
        }
    }
    UniqueFd stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stop.valid()) {
        if (error)
            *error = errno;
        UnsubscribeAll(device);
        return nullptr;
    }
    std::unique_ptr<V4l2ControlWatch> watch(new V4l2ControlWatch(device, std::move(changed), std::move(stop)));
    // Started only once the object is complete; the raw pointer stays valid when the unique_ptr
    // moves, and the destructor joins before the members go.
    watch->m_thread = std::thread([w = watch.get()] { w->Run(); });
    return watch;
}

V4l2ControlWatch::V4l2ControlWatch(V4l2Device& device, Changed changed, UniqueFd stop)
    : m_device(device), m_changed(std::move(changed)), m_stop(std::move(stop))
{
}

// Wakes the wait, joins, then unsubscribes, so no callback runs afterwards. It waits for a
// callback in progress, so the callback must not destroy the watch.
V4l2ControlWatch::~V4l2ControlWatch()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_stop.get(), &one, sizeof one);
    if (m_thread.joinable())
        m_thread.join();
    UnsubscribeAll(m_device);
}

void V4l2ControlWatch::Run()
{
    for (;;) {
        const PollResult waited = m_device.PollEvent(m_stop.get(), kWaitMs);
        if (waited == PollResult::Stopped || waited == PollResult::Failed)
            return;
        if (waited == PollResult::TimedOut)
            continue;
        // Every pending event, then back to waiting; none pending after an error condition
        // means the device is gone.
        bool any = false;
        v4l2_event event{};
        while (IoctlRetrying(m_device, VIDIOC_DQEVENT, &event) == 0) {
            any = true;
            if (event.type == V4L2_EVENT_CTRL) {
                const bool wide = event.u.ctrl.type == V4L2_CTRL_TYPE_INTEGER64;
                // The value is a union: only 64-bit controls fill value64, others the 32-bit
                // member.
                m_changed({event.id, wide ? event.u.ctrl.value64 : event.u.ctrl.value, event.u.ctrl.flags});
            }
            event = {};
        }
        // The drain ends on a failed dequeue, so errno is that call's. An error wait that still
        // yielded one event loops again; one yielding none ends the thread.
        if (!any && (waited == PollResult::Error || errno == ENODEV))
            return;
    }
}

// A watch on a device's control events: changes made by others, reported from a thread of its own.
#pragma once

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/media/devices/DeviceControls.h"
#include "platform/media/devices/UniqueFd.h"
#include "platform/media/devices/V4l2Device.h"

class V4l2ControlWatch {
public:
    using Changed = std::function<void(const ControlChange& change)>;

    // Subscribes device (borrowed; it must outlive the watch) to the value and flag events of
    // each control in ids and starts the thread that waits for them; null with *error set to
    // the errno when the driver has no control events.
    static std::unique_ptr<V4l2ControlWatch> Start(V4l2Device& device, const std::vector<std::uint32_t>& ids,
                                                   Changed changed, int* error);
    // Stops and joins the thread, then ends the subscriptions.
    ~V4l2ControlWatch();
    V4l2ControlWatch(const V4l2ControlWatch&) = delete;
    V4l2ControlWatch& operator=(const V4l2ControlWatch&) = delete;

private:
    V4l2ControlWatch(V4l2Device& device, Changed changed, UniqueFd stop);
    // Runs on the watch's thread until the stop event or a device error.
    void Run();

    V4l2Device& m_device;
    Changed m_changed;
    UniqueFd m_stop;
    std::thread m_thread;
};

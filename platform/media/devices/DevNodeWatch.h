// A watch on one folder's device nodes of one name prefix, through inotify.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/media/devices/UniqueFd.h"
#include "platform/media/devices/V4l2System.h"

// Nodes appear in the device folder the moment the kernel registers them (devtmpfs), with or
// without a udev daemon; a udev daemon then only changes their owner and mode, which shows as an
// attribute change. So one watch on the folder serves machines with and without udev.
class DevNodeWatch final : public NodeWatch {
public:
    // Watches folder for entries whose name starts with prefix being made, removed, renamed or
    // changing attributes, and calls changed on the watch's own thread for each batch of them
    // (and when the kernel dropped events). Null when the folder cannot be watched.
    static std::unique_ptr<DevNodeWatch> Start(const std::string& folder, const std::string& prefix,
                                               std::function<void()> changed);
    ~DevNodeWatch() override;

private:
    DevNodeWatch(UniqueFd inotify, UniqueFd stop, std::string prefix, std::function<void()> changed);
    void Run();

    UniqueFd m_inotify;
    UniqueFd m_stop;
    std::string m_prefix;
    std::function<void()> m_changed;
    std::thread m_thread;
};

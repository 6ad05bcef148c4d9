// The machine's V4L2 device nodes: listing and opening them, with a seam for tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/devices/V4l2Device.h"

// A watch on the device nodes; destroying it ends the watch and waits for a call under way.
class NodeWatch {
public:
    virtual ~NodeWatch() = default;
};

class V4l2System {
public:
    virtual ~V4l2System() = default;
    // Paths of the candidate capture nodes in device order.
    virtual std::vector<std::string> ListNodes() = 0;
    // The persistent links udev made to a node (under /dev/v4l/by-id and /dev/v4l/by-path), as
    // link paths, in no particular order; empty when there are none.
    virtual std::vector<std::string> LinksTo(const std::string& path) = 0;
    // Opens a node for reading and writing; null with *error set to the errno on failure.
    virtual std::unique_ptr<V4l2Device> Open(const std::string& path, int* error) = 0;
    // Calls changed, from any thread, whenever a node may have appeared, gone or become
    // openable, or a device was found gone; null when the nodes cannot be watched.
    virtual std::unique_ptr<NodeWatch> WatchNodes(std::function<void()> changed) = 0;
    // A device in use answered ENODEV. Its node may stay in place (a driver can unhook a device
    // and keep the node until the last handle closes), so watches hear of it as of a change.
    // Any thread.
    virtual void DeviceLost() = 0;
};

namespace v4l2_system {
// The system in use: the real one unless a test put another in its place.
V4l2System& Current();

// Puts a system in place of the current one while the object lives. The system is borrowed
// and must outlive every device opened through it.
class ScopedOverride {
public:
    explicit ScopedOverride(V4l2System& system);
    ~ScopedOverride();
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    V4l2System* m_previous;
};
} // namespace v4l2_system

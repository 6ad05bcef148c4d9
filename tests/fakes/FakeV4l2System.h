// A fake list of V4L2 device nodes, in place of the machine's while the object lives.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/devices/V4l2System.h"
#include "tests/fakes/FakeV4l2Device.h"

class FakeV4l2System final : public V4l2System {
public:
    FakeV4l2System();
    ~FakeV4l2System() override;

    // Adds a node at path, listed in path order as the machine lists them (the number after the
    // name's last letter counts as a number); the device is shared with the test. Watches hear of it.
    FakeV4l2Device& Add(const std::string& path, std::shared_ptr<FakeV4l2Device> device);
    FakeV4l2Device& Add(const std::string& path, const std::string& card,
                        std::uint32_t caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING);
    // The node goes as a driver unregisters it: its device is unplugged (open handles fail with
    // ENODEV), it is no longer listed, and watches hear of it.
    void Remove(const std::string& path);
    // A persistent link (such as /dev/v4l/by-id/usb-...-video-index0) to the node at path.
    void AddLink(const std::string& link, const std::string& path);
    // Watches made and not yet ended.
    int Watches() const;
    // Total open handles over every node: zero once everything was closed.
    int OpenHandles() const;
    int LiveMappings() const;

    std::vector<std::string> ListNodes() override;
    std::vector<std::string> LinksTo(const std::string& path) override;
    std::unique_ptr<V4l2Device> Open(const std::string& path, int* error) override;
    std::unique_ptr<NodeWatch> WatchNodes(std::function<void()> changed) override;
    // Watches hear of it, on the calling thread.
    void DeviceLost() override;

    // A small YUYV camera with the usual sizes and a few controls of each kind.
    static std::shared_ptr<FakeV4l2Device> MakeCamera(const std::string& card);

private:
    class Watch;
    void NotifyWatches();
    // A count summed over every node's device.
    int Total(int (FakeV4l2Device::*count)() const) const;

    mutable std::mutex m_lock;
    std::vector<std::pair<std::string, std::shared_ptr<FakeV4l2Device>>> m_nodes;
    std::vector<std::pair<std::string, std::string>> m_links; // link, node
    mutable std::mutex m_watchLock;
    std::vector<Watch*> m_watches;
    v4l2_system::ScopedOverride m_override;
};

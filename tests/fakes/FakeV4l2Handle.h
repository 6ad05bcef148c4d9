// One open handle on a fake device node: forwards I/O to the device and counts itself open.
#pragma once

#include <memory>

#include "platform/media/devices/V4l2Device.h"
#include "tests/fakes/FakeV4l2Device.h"

// Passes each I/O call straight to the shared fake device, which holds the state behind it.
// Construction and destruction report an open and a close to that device, so its handle count
// follows the lifetime of these objects.
class FakeV4l2Handle final : public V4l2Device {
public:
    explicit FakeV4l2Handle(std::shared_ptr<FakeV4l2Device> device);
    ~FakeV4l2Handle() override;
    // A copy would be counted closed on destruction without having been counted open.
    FakeV4l2Handle(const FakeV4l2Handle&) = delete;
    FakeV4l2Handle& operator=(const FakeV4l2Handle&) = delete;

    int Ioctl(unsigned long request, void* argument) override { return m_device->Ioctl(request, argument); }
    void* Mmap(std::size_t length, std::int64_t offset) override { return m_device->Mmap(length, offset); }
    int Munmap(void* address, std::size_t length) override { return m_device->Munmap(address, length); }
    PollResult Poll(int stopFd, int timeoutMs) override { return m_device->Poll(stopFd, timeoutMs); }
    PollResult PollEvent(int stopFd, int timeoutMs) override { return m_device->PollEvent(stopFd, timeoutMs); }

private:
    // Shared, so the device outlives its removal from the node list.
    std::shared_ptr<FakeV4l2Device> m_device;
};

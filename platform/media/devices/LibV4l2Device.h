// A real device node opened through libv4l2, which converts exotic camera formats in user space.
#pragma once

#include <memory>
#include <string>

#include "platform/media/devices/V4l2Device.h"

class LibV4l2Device final : public V4l2Device {
public:
    // Opens path non-blocking; null with *error set on failure.
    static std::unique_ptr<V4l2Device> Open(const std::string& path, int* error);
    ~LibV4l2Device() override;
    LibV4l2Device(const LibV4l2Device&) = delete;
    LibV4l2Device& operator=(const LibV4l2Device&) = delete;

    int Ioctl(unsigned long request, void* argument) override;
    void* Mmap(std::size_t length, std::int64_t offset) override;
    int Munmap(void* address, std::size_t length) override;
    PollResult Poll(int stopFd, int timeoutMs) override;
    PollResult PollEvent(int stopFd, int timeoutMs) override;

private:
    explicit LibV4l2Device(int fd) : m_fd(fd) {}
    // Waits for what events asks of the node (POLLIN: a buffer, POLLPRI: an event).
    PollResult PollFor(short events, int stopFd, int timeoutMs);
    int m_fd;
};

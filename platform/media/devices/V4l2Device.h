// The I/O of one open V4L2 device node, behind an interface so tests can drive a fake device.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

// What a wait for the next frame ended with. Error: the node flags an error condition (a
// vanished device, a broken stream); the next dequeue says which. Failed: the wait itself
// failed (errno set).
enum class PollResult { Ready, Stopped, TimedOut, Error, Failed };

// One open device node; the destructor closes it. Every call may come from the UI thread
// (controls) and the streaming thread (buffers) at once, so implementations are thread-safe.
class V4l2Device {
public:
    virtual ~V4l2Device() = default;

    // An ioctl on the node: 0 on success, -1 with errno set on failure.
    virtual int Ioctl(unsigned long request, void* argument) = 0;
    // Maps a buffer the driver named by its offset; null (with errno set) on failure.
    virtual void* Mmap(std::size_t length, std::int64_t offset) = 0;
    virtual int Munmap(void* address, std::size_t length) = 0;
    // Waits up to timeoutMs for a filled buffer, an error condition, or stopFd to become readable.
    virtual PollResult Poll(int stopFd, int timeoutMs) = 0;
    // Waits up to timeoutMs for a pending event (VIDIOC_DQEVENT then has one), an error
    // condition, or stopFd to become readable.
    virtual PollResult PollEvent(int stopFd, int timeoutMs) = 0;
};

// An ioctl retried while a signal interrupts it.
inline int IoctlRetrying(V4l2Device& device, unsigned long request, void* argument)
{
    int result;
    do {
        result = device.Ioctl(request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

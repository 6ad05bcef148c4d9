// Device I/O through libv4l2.
#include "platform/media/devices/LibV4l2Device.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <poll.h>
#include <sys/mman.h>

#include <cerrno>

// Passes device calls on to libv4l2 for one descriptor, which the object owns from Open until its
// destructor. The node is opened non-blocking, so waiting is done in PollFor, which Poll uses for
// buffers and PollEvent for driver events. Each wait also watches a second descriptor through
// which another thread can end it.
std::unique_ptr<V4l2Device> LibV4l2Device::Open(const std::string& path, int* error)
{
    const int fd = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return nullptr;
    }
    return std::unique_ptr<V4l2Device>(new LibV4l2Device(fd));
}

LibV4l2Device::~LibV4l2Device() { v4l2_close(m_fd); }

int LibV4l2Device::Ioctl(unsigned long request, void* argument) { return v4l2_ioctl(m_fd, request, argument); }

void* LibV4l2Device::Mmap(std::size_t length, std::int64_t offset)
{
    void* address = v4l2_mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, offset);
    return address == MAP_FAILED ? nullptr : address;
}

int LibV4l2Device::Munmap(void* address, std::size_t length) { return v4l2_munmap(address, length); }

PollResult LibV4l2Device::Poll(int stopFd, int timeoutMs) { return PollFor(POLLIN, stopFd, timeoutMs); }

PollResult LibV4l2Device::PollEvent(int stopFd, int timeoutMs) { return PollFor(POLLPRI, stopFd, timeoutMs); }

PollResult LibV4l2Device::PollFor(short events, int stopFd, int timeoutMs)
{
    // poll skips a negative descriptor, so a negative stopFd leaves just the device and the
    // timeout.
    pollfd fds[2] = {{m_fd, events, 0}, {stopFd, POLLIN, 0}};
    const int n = ::poll(fds, 2, timeoutMs);
    // A signal ends the wait early but says nothing about the device, so it counts as a timeout.
    if (n < 0)
        return errno == EINTR ? PollResult::TimedOut : PollResult::Failed;
    // Looked at before the device, so a stop wins even when a buffer is ready too.
    if (fds[1].revents & POLLIN)
        return PollResult::Stopped;
    if (n == 0)
        return PollResult::TimedOut;
    // poll reports a bad descriptor in revents and leaves errno alone, so errno is set here for
    // the caller.
    if (fds[0].revents & POLLNVAL) {
        errno = EBADF;
        return PollResult::Failed;
    }
    if (fds[0].revents & (POLLERR | POLLHUP))
        return PollResult::Error;
    return PollResult::Ready;
}

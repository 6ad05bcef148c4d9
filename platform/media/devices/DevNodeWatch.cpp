// The inotify watch on the device folder and its thread.
#include "platform/media/devices/DevNodeWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

#include <cerrno>
#include <cstring>

namespace {
// Turns inotify events on one folder into calls of m_changed, made on a thread the object owns.
// Start opens an inotify descriptor and an eventfd and adds the watch before the constructor
// starts Run, so changes from then on wait in the kernel queue. Run sleeps in poll on both
// descriptors until the destructor writes to the eventfd and joins.
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO;
} // namespace

std::unique_ptr<DevNodeWatch> DevNodeWatch::Start(const std::string& folder, const std::string& prefix,
                                                  std::function<void()> changed)
{
    UniqueFd inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    UniqueFd stop(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!inotify.valid() || !stop.valid() || inotify_add_watch(inotify.get(), folder.c_str(), kEvents) < 0)
        return nullptr;
    return std::unique_ptr<DevNodeWatch>(
        new DevNodeWatch(std::move(inotify), std::move(stop), prefix, std::move(changed)));
}

// Members are built in declaration order, and m_thread is declared last, so Run finds the others
// ready.
DevNodeWatch::DevNodeWatch(UniqueFd inotify, UniqueFd stop, std::string prefix, std::function<void()> changed)
    : m_inotify(std::move(inotify)), m_stop(std::move(stop)), m_prefix(std::move(prefix)),
      m_changed(std::move(changed)), m_thread([this] { Run(); })
{
}

DevNodeWatch::~DevNodeWatch()
{
    const std::uint64_t one = 1;
    // Nothing reads the counter back, so a stop written during a callback is still seen at the
    // next poll.
    [[maybe_unused]] const auto written = ::write(m_stop.get(), &one, sizeof one);
    m_thread.join();
}

void DevNodeWatch::Run()
{
    alignas(inotify_event) char events[4096];
    for (;;) {
        pollfd fds[2] = {{m_inotify.get(), POLLIN, 0}, {m_stop.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents & POLLIN)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        bool relevant = false;
        // Reads until the non-blocking descriptor is empty, so a burst spanning several reads
        // gives one callback.
        for (;;) {
            const ssize_t got = ::read(m_inotify.get(), events, sizeof events);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                // Records vary in size: a 16-byte header with len 16 puts the next one 32 bytes
                // further on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                // An overflow record has no name to compare, and the lost events may have matched.
                if (event->mask & IN_Q_OVERFLOW)
                    relevant = true;
                else if (event->len > 0 && std::strncmp(event->name, m_prefix.c_str(), m_prefix.size()) == 0)
                    relevant = true;
            }
        }
        if (relevant)
            m_changed();
    }
}

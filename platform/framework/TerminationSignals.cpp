// A self-pipe: the handler writes, the UI thread reads.
#include "platform/framework/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// The write end, -1 while no watch is installed. Read by the handler only.
std::atomic<int> g_writeEnd{-1};
// Set by the first signal: a later one ends the process at once.
std::atomic<bool> g_requested{false};

extern "C" void OnTerminationSignal(int signo)
{
    const int savedErrno = errno;
    const int fd = g_writeEnd.load();
    if (g_requested.exchange(true) || fd < 0) {
        std::signal(signo, SIG_DFL);
        std::raise(signo);
        return;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    errno = savedErrno;
}
} // namespace

TerminationSignals::TerminationSignals(std::function<void()> requested) : m_requested(std::move(requested))
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_read = fds[0];
    g_requested = false;
    g_writeEnd = fds[1];
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signo : kSignals)
        ::sigaction(signo, &action, nullptr);
    m_notifier = std::make_unique<QSocketNotifier>(m_read, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { OnReadable(); });
}

TerminationSignals::~TerminationSignals()
{
    if (m_read < 0)
        return;
    // Back to the defaults before the pipe goes, so no handler writes into a closed descriptor.
    for (const int signo : kSignals)
        std::signal(signo, SIG_DFL);
    m_notifier.reset();
    const int writeEnd = g_writeEnd.exchange(-1);
    ::close(writeEnd);
    ::close(m_read);
}

void TerminationSignals::OnReadable()
{
    char bytes[16];
    while (::read(m_read, bytes, sizeof bytes) > 0) {}
    // Asked once: a second signal never reaches here, the handler ends the process.
    m_notifier->setEnabled(false);
    if (m_requested)
        m_requested();
}

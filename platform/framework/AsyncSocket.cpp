// CAsyncSocket on POSIX sockets and QSocketNotifier.
#include "platform/framework/AsyncSocket.h"

#include <QSocketNotifier>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {
thread_local int t_lastError = 0;

int Fail(int error)
{
    t_lastError = error;
    return SOCKET_ERROR;
}

bool Refuse(int error)
{
    t_lastError = error;
    return false;
}
} // namespace

CAsyncSocket::CAsyncSocket() = default;

CAsyncSocket::~CAsyncSocket() { Close(); }

bool CAsyncSocket::Create(unsigned port, int socketType, long events, const char* address)
{
    Close();
    m_pNotifier.reset();
    if (port > 65535)
        return Refuse(EINVAL);
    const int fd = ::socket(AF_INET, socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Refuse(errno);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (address && ::inet_pton(AF_INET, address, &local.sin_addr) != 1) {
        ::close(fd);
        return Refuse(EINVAL);
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        const int error = errno;
        ::close(fd);
        return Refuse(error);
    }
    m_fd = fd;
    if (events & FD_READ) {
        m_pNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, m_pNotifier.get(), [this] { Notified(); });
    }
    t_lastError = 0;
    return true;
}

void CAsyncSocket::Notified()
{
    // No second notification while one is handled: a handler that runs a nested event loop
    // would be notified again and again while the datagram waits, so the notifier rests until
    // the handler returns. Only then, since switching it off and on for every datagram costs
    // the event dispatcher an allocation each time.
    if (m_bInNotification) {
        m_pNotifier->setEnabled(false);
        m_bRestingInNotification = true;
        return;
    }
    m_bInNotification = true;
    OnReceive(0);
    m_bInNotification = false;
    if (m_bRestingInNotification) {
        m_bRestingInNotification = false;
        if (m_fd >= 0)
            m_pNotifier->setEnabled(true);
    }
}

int CAsyncSocket::ReceiveFromHelper(void* buffer, int length, sockaddr* from, socklen_t* fromLength, int flags)
{
    if (m_fd < 0)
        return Fail(EBADF);
    if (!buffer || length < 0)
        return Fail(EFAULT);
    // MSG_TRUNC makes the call return the datagram's real length, so a cut is seen.
    const ssize_t n = ::recvfrom(m_fd, buffer, static_cast<std::size_t>(length), flags | MSG_TRUNC, from, fromLength);
    if (n < 0)
        return Fail(errno);
    if (n > length)
        return Fail(WSAEMSGSIZE);
    t_lastError = 0;
    return static_cast<int>(n);
}

bool CAsyncSocket::GetSockName(QString& address, unsigned& port) const
{
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return false;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    address = QString::fromLatin1(text);
    port = ntohs(local.sin_port);
    return true;
}

void CAsyncSocket::Close()
{
    if (m_fd < 0)
        return;
    if (m_pNotifier) {
        m_pNotifier->setEnabled(false);
        // The notifier that is delivering goes when its notification has returned.
        if (!m_bInNotification)
            m_pNotifier.reset();
    }
    ::close(m_fd);
    m_fd = -1;
}

int CAsyncSocket::GetLastError() { return t_lastError; }

void CAsyncSocket::OnReceive(int) {}

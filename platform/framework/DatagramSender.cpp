// Sending datagrams to one destination, and resolving it on a helper thread.
#include "platform/framework/DatagramSender.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

// Looks up a host and sends datagrams to the address found over one UDP socket. Resolve turns a
// name into the first usable IPv4 or IPv6 address, and ResolveLater runs it on a detached thread
// and brings the result back through the application's event queue. Open takes such an address,
// makes a socket of its family and keeps both for Send, until Close gives the socket up. Open and
// Send leave a system error number in m_lastError when they fail.
bool DatagramAddress::IsMulticast() const
{
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        return IN_MULTICAST(ntohl(v4->sin_addr.s_addr));
    }
    if (address.ss_family == AF_INET6)
        return IN6_IS_ADDR_MULTICAST(&reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr);
    return false;
}

QString DatagramAddress::HostText() const
{
    char text[NI_MAXHOST] = {};
    // NI_NUMERICHOST formats the address itself without asking a name server, so this does not
    // wait on the network.
    if (!IsValid() || ::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, text, sizeof text, nullptr, 0,
                                    NI_NUMERICHOST) != 0)
        return QString();
    return QString::fromLatin1(text);
}

unsigned DatagramAddress::Port() const
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return 0;
}

DatagramSender::~DatagramSender() { Close(); }

HostLookupResult DatagramSender::Resolve(const QString& host, unsigned port)
{
    HostLookupResult result;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* found = nullptr;
    const QByteArray name = host.trimmed().toUtf8();
    const QByteArray service = QByteArray::number(port);
    const int status = ::getaddrinfo(name.constData(), service.constData(), &hints, &found);
    if (status != 0) {
        // Only EAI_SYSTEM leaves its reason in errno; the other codes have texts of their own.
        result.error = QString::fromLocal8Bit(status == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(status));
        return result;
    }
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        // The first match in the resolver's order wins, and the size check keeps the copy inside
        // the address storage.
        if ((entry->ai_family == AF_INET || entry->ai_family == AF_INET6) &&
            entry->ai_addrlen <= sizeof(result.address.address)) {
            std::memcpy(&result.address.address, entry->ai_addr, entry->ai_addrlen);
            result.address.length = entry->ai_addrlen;
            break;
        }
    }
    ::freeaddrinfo(found);
    if (!result.address.IsValid())
        result.error = QString::fromLocal8Bit(gai_strerror(EAI_NONAME));
    return result;
}

void DatagramSender::ResolveLater(const QString& host, unsigned port, QObject* context,
                                  std::function<void(const HostLookupResult&)> done)
{
    // The helper thread may outlive whoever asked (a resolver that never answers): it is left
    // to finish on its own and posts its answer to the application, and the UI thread then
    // hands it on only when context is still there.
    QPointer<QObject> receiver(context);
    std::thread([host, port, receiver, done = std::move(done)] {
        const HostLookupResult result = Resolve(host, port);
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [receiver, done, result] {
                    if (receiver)
                        done(result);
                },
                Qt::QueuedConnection);
    }).detach();
}

bool DatagramSender::Open(const DatagramAddress& destination)
{
    // The old socket goes first, so a failed Open leaves the sender closed even if it was open
    // before.
    Close();
    if (!destination.IsValid()) {
        m_lastError = EDESTADDRREQ;
        return false;
    }
    // The socket is a blocking one: Send may wait for room in the send buffer.
    const int fd = ::socket(destination.address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        m_lastError = errno;
        return false;
    }
    // One hop keeps multicast on the local network, and loopback lets receivers on this machine
    // get it too. The results are ignored, so a refused option does not fail Open.
    if (destination.IsMulticast()) {
        const int hops = 1;
        const unsigned char loop = 1;
        if (destination.IsIpv6()) {
            const unsigned int loop6 = 1;
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof hops);
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_LOOP, &loop6, sizeof loop6);
        } else {
            const unsigned char ttl = 1;
            ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
            ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
        }
    }
    // A frame goes out as a burst of datagrams: room for a few frames' worth.
    const int buffer = 4 * 1024 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    m_fd = fd;
    m_destination = destination;
    m_lastError = 0;
    return true;
}

bool DatagramSender::Send(const void* bytes, std::size_t count)
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    for (;;) {
        const ssize_t sent = ::sendto(m_fd, bytes, count, 0, reinterpret_cast<const sockaddr*>(&m_destination.address),
                                      m_destination.length);
        // A datagram is taken whole or not at all, so no partial count needs handling. Success
        // leaves m_lastError as it was: read it only after a failure.
        if (sent >= 0)
            return true;
        // EINTR means a signal came before anything was sent, so the same datagram is tried again.
        if (errno != EINTR) {
            m_lastError = errno;
            return false;
        }
    }
}

void DatagramSender::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Marks the sender closed, so a second Close, such as the destructor's, cannot close a
        // descriptor number that has since been reused.
        m_fd = -1;
    }
}

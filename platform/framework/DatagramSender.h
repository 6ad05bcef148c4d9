// A UDP socket that sends to one destination from a worker thread, and the look-up of that
// destination's host name off the UI thread.
#pragma once

#include <sys/socket.h>

#include <functional>

#include <QString>

class QObject;

// A resolved destination: an IPv4 or IPv6 address with its port.
struct DatagramAddress {
    sockaddr_storage address{};
    socklen_t length = 0;

    bool IsValid() const { return length > 0; }
    bool IsIpv6() const { return address.ss_family == AF_INET6; }
    bool IsMulticast() const;
    // The address in numeric form, without the port.
    QString HostText() const;
    unsigned Port() const;
};

// What a look-up found: an address, or the resolver's reason.
struct HostLookupResult {
    DatagramAddress address;
    QString error;
};

class DatagramSender {
public:
    DatagramSender() = default;
    ~DatagramSender();
    DatagramSender(const DatagramSender&) = delete;
    DatagramSender& operator=(const DatagramSender&) = delete;

    // Blocking: resolves host (a name or a numeric address) for port, first address that a UDP
    // socket can use. Never on the UI thread: a resolver may take seconds to answer.
    static HostLookupResult Resolve(const QString& host, unsigned port);
    // Resolves on a thread of its own and calls done on context's thread with the result;
    // nothing is called when context has gone by then.
    static void ResolveLater(const QString& host, unsigned port, QObject* context,
                             std::function<void(const HostLookupResult&)> done);

    // Makes the socket for destination (multicast: one hop, looped back to this machine too).
    // On failure GetLastError tells why.
    bool Open(const DatagramAddress& destination);
    // Sends one datagram, waiting while the socket's buffer is full; false on an error.
    bool Send(const void* bytes, std::size_t count);
    int GetLastError() const { return m_lastError; }
    void Close();

private:
    int m_fd = -1;
    int m_lastError = 0;
    DatagramAddress m_destination;
};

// CAsyncSocket: a non-blocking IPv4 socket whose read notifications arrive on the UI thread.
#pragma once

#include <cerrno>
#include <memory>
#include <sys/socket.h>

#include <QString>

class QSocketNotifier;

inline constexpr long FD_READ = 0x01;
inline constexpr int SOCKET_ERROR = -1;
// The error numbers the socket layer reports (the system's own numbers).
inline constexpr int WSAEWOULDBLOCK = EWOULDBLOCK;
inline constexpr int WSAEMSGSIZE = EMSGSIZE;

class CAsyncSocket {
public:
    CAsyncSocket();
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // Makes a socket of socketType (SOCK_DGRAM or SOCK_STREAM) bound to port (0 picks a free
    // one) on address, or on every local IPv4 address when address is null. events FD_READ
    // asks for OnReceive whenever something can be read. Must run on the UI thread.
    bool Create(unsigned port = 0, int socketType = SOCK_STREAM, long events = FD_READ, const char* address = nullptr);
    // Receives one datagram into buffer, at most length bytes, with the sender's address.
    // Returns the bytes received or SOCKET_ERROR; a datagram longer than length fills the
    // buffer with its first bytes and fails with WSAEMSGSIZE.
    int ReceiveFromHelper(void* buffer, int length, sockaddr* from, socklen_t* fromLength, int flags = 0);
    // The address and port the socket is bound to.
    bool GetSockName(QString& address, unsigned& port) const;
    // Closes the socket; no notification comes after it.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // The error number of the last socket call on this thread.
    static int GetLastError();

protected:
    // Something can be read: one notification per readable datagram. errorCode is 0.
    virtual void OnReceive(int errorCode);

private:
    void Notified();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    bool m_bInNotification = false;
    // The notifier was switched off by a notification inside the one being handled.
    bool m_bRestingInNotification = false;
};

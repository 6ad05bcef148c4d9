// The UDP frame receiver: a frame-sized buffer the newest datagram overwrites from byte 0.
#include "simulator/UdpRecvSocket.h"

#include <QString>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <new>

#include "platform/base/DebugOutput.h"
#include "platform/framework/MessageBox.h"

CUdpRecvSocket::CUdpRecvSocket(SenderNameCache::Resolver resolver) : m_senderNames(std::move(resolver)) {}

// The body runs before the members are destroyed, so the buffer, its lock and the name cache still
// exist while the socket closes.
CUdpRecvSocket::~CUdpRecvSocket() { Close(); }

bool CUdpRecvSocket::Init(unsigned port, int frameSize)
{
    {
        // The buffer is made before the socket, because OnReceive has nowhere to put a datagram
        // without it. The lock ends with this block and is not held during Create.
        MutexLock guard(m_bufferLock);
        if (!m_pRecvBuf) {
            if (frameSize <= 0)
                return false;
            try {
                m_pRecvBuf = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(frameSize)); // zeroed
            } catch (const std::bad_alloc&) {
                return false;
            }
            m_nRecvBufLen = frameSize;
        }
    }
    if (Create(port, SOCK_DGRAM, FD_READ))
        return true;
    // Read at once, before the clean-up below can change the error code.
    const int error = GetLastError();
    {
        MutexLock guard(m_bufferLock);
        m_pRecvBuf.reset();
        m_nRecvBufLen = 0;
    }
    AfxMessageBox(
        QStringLiteral("The socket for port %1 was not created; error %2").arg(port).arg(static_cast<unsigned>(error)),
        MB_OK);
    return false;
}

// destination must have room for the full buffer length. The lock keeps a datagram from being
// written halfway through the copy; without a buffer, destination stays as it was.
void CUdpRecvSocket::CopyFrame(std::uint8_t* destination) const
{
    MutexLock guard(m_bufferLock);
    if (m_pRecvBuf)
        std::memcpy(destination, m_pRecvBuf.get(), static_cast<std::size_t>(m_nRecvBufLen));
}

void CUdpRecvSocket::GetTotals(std::uint64_t& datagrams, std::uint64_t& bytes, std::uint64_t& wrongSize) const
{
    // Each counter is read on its own, so the three values may be from slightly different moments.
    datagrams = m_datagrams.load(std::memory_order_relaxed);
    bytes = m_bytes.load(std::memory_order_relaxed);
    wrongSize = m_wrongSize.load(std::memory_order_relaxed);
}

void CUdpRecvSocket::OnReceive(int errorCode)
{
    union {
        sockaddr_in in;
        char bytes[128];
    } from;
    // Zeroed so that the family and port read as 0 if the call fills in no sender; host then stays
    // empty in the debug line.
    std::memset(&from, 0, sizeof from);
    socklen_t fromLength = sizeof from;
    int n = SOCKET_ERROR;
    int error = 0;
    {
        MutexLock guard(m_bufferLock);
        if (m_pRecvBuf) {
            n = ReceiveFromHelper(m_pRecvBuf.get(), m_nRecvBufLen, reinterpret_cast<sockaddr*>(&from), &fromLength, 0);
            // Taken inside the lock, directly after the read it belongs to. Without a buffer there
            // is no read, and n stays SOCKET_ERROR with error 0.
            error = GetLastError();
        }
    }
    // WSAEMSGSIZE means a datagram longer than the buffer did arrive and was cut. It counts as
    // received, with the buffer length as its bytes.
    if (n != SOCKET_ERROR || error == WSAEMSGSIZE) {
        m_datagrams.fetch_add(1, std::memory_order_relaxed);
        m_bytes.fetch_add(static_cast<std::uint64_t>(n != SOCKET_ERROR ? n : m_nRecvBufLen), std::memory_order_relaxed);
        // Catches both cases: a short datagram by its size, a cut one because SOCKET_ERROR is
        // never the buffer length.
        if (n != m_nRecvBufLen)
            m_wrongSize.fetch_add(1, std::memory_order_relaxed);
    }
    if (n == SOCKET_ERROR) {
        if (error != WSAEWOULDBLOCK)
            OutputDebugString(std::string_view("CUdpRecvSocket::OnReceive() Error occurred\n"));
    } else if (n == 0) {
        Close();
    } else {
        char host[1025] = "";
        if (from.in.sin_family == AF_INET && fromLength >= sizeof from.in)
            m_senderNames.Text(from.in, host, sizeof host);
        char line[1200];
        std::snprintf(line, sizeof line, "%d bytes data from %s:%d\n", n, host,
                      static_cast<int>(ntohs(from.in.sin_port)));
        OutputDebugString(std::string_view(line));
    }
    CAsyncSocket::OnReceive(errorCode);
}

// CUdpRecvSocket: receives the simulator's raw frames, one datagram each, into a frame buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/base/Mutex.h"
#include "platform/framework/AsyncSocket.h"
#include "simulator/SenderNameCache.h"

class CUdpRecvSocket : public CAsyncSocket {
public:
    // resolver names the senders of the debug lines, off the UI thread (tests give a fake).
    explicit CUdpRecvSocket(SenderNameCache::Resolver resolver = SenderNameCache::SystemResolver());
    ~CUdpRecvSocket() override;

    // Makes a zeroed buffer of frameSize bytes and binds a datagram socket to port on every
    // local address. False when the buffer cannot be had (no message) or the socket cannot be
    // made (a message box names the port and the error; the buffer is freed). UI thread.
    bool Init(unsigned port, int frameSize) EXCLUDES(m_bufferLock);

    // Copies the buffer (the newest frame) into destination, which holds BufferLength() bytes.
    // Never overlaps a receive into the buffer. Any thread.
    void CopyFrame(std::uint8_t* destination) const EXCLUDES(m_bufferLock);
    int BufferLength() const { return m_nRecvBufLen; }
    // Datagrams and bytes received so far, and the datagrams not of the frame's size. Any thread.
    void GetTotals(std::uint64_t& datagrams, std::uint64_t& bytes, std::uint64_t& wrongSize) const;

protected:
    // One datagram straight into the buffer, then its debug line, which names the sender by
    // its numeric address until the look-up of its name has come back. UI thread.
    void OnReceive(int errorCode) EXCLUDES(m_bufferLock) override;

private:
    std::unique_ptr<std::uint8_t[]> m_pRecvBuf GUARDED_BY(m_bufferLock);
    int m_nRecvBufLen = 0;
    // Held around every receive into the buffer and every copy out of it.
    mutable Mutex m_bufferLock;
    SenderNameCache m_senderNames;
    std::atomic<std::uint64_t> m_datagrams{0};
    std::atomic<std::uint64_t> m_bytes{0};
    std::atomic<std::uint64_t> m_wrongSize{0};
};

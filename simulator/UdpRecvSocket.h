// CUdpRecvSocket: receives the simulator's raw frames, one datagram each, into a frame buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <netinet/in.h>

#include "platform/framework/AsyncSocket.h"

class CUdpRecvSocket : public CAsyncSocket {
public:
    CUdpRecvSocket();
    ~CUdpRecvSocket() override;

    // Makes a zeroed buffer of frameSize bytes and binds a datagram socket to port on every
    // local address. False when the buffer cannot be had (no message) or the socket cannot be
    // made (a message box names the port and the error; the buffer is freed). UI thread.
    bool Init(unsigned port, int frameSize);

    // Copies the buffer (the newest frame) into destination, which holds BufferLength() bytes.
    // Never overlaps a receive into the buffer. Any thread.
    void CopyFrame(std::uint8_t* destination) const;
    int BufferLength() const { return m_nRecvBufLen; }

protected:
    // One datagram straight into the buffer. UI thread.
    void OnReceive(int errorCode) override;
    // The name of a sender's address (its numeric form when it has none); false when it cannot
    // be turned into text. Called at most once per address.
    virtual bool LookUpHost(const sockaddr_in& from, socklen_t length, std::string& host);

private:
    // The sender's name (or numeric address), looked up once per address.
    const std::string& SenderName(const sockaddr_in& from, socklen_t length);

    std::unique_ptr<std::uint8_t[]> m_pRecvBuf;
    int m_nRecvBufLen = 0;
    // Held around every receive into the buffer and every copy out of it.
    mutable std::mutex m_bufferLock;
    std::unordered_map<std::uint32_t, std::string> m_senderNames;
};

// RtpReceiver: a UDP port read on a thread of its own, in batches, into an RTP frame assembler.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "simulator/RtpFrameAssembler.h"

class RtpReceiver {
public:
    // The receive buffer asked of the kernel.
    static constexpr int kReceiveBufferRequest = 32 * 1024 * 1024;

    RtpReceiver() = default;
    // Stops the thread, closes the socket and writes the session's totals as one debug line.
    ~RtpReceiver();
    RtpReceiver(const RtpReceiver&) = delete;
    RtpReceiver& operator=(const RtpReceiver&) = delete;

    // Makes the frames, binds an IPv4 datagram socket to port on every local address (joining
    // multicastGroup when one is given, in network byte order), asks for the large receive buffer
    // (a debug line says what was granted) and starts receiving. False when the frames cannot be
    // had or the socket cannot be made (a message box names the port and the error). UI thread.
    bool Start(unsigned port, const RawFrameLayout& layout, int payloadType, std::uint32_t multicastGroup = 0);

    RtpFrameAssembler& Frames() { return m_frames; }
    // The receive buffer the kernel granted, in bytes as it reports it.
    int GrantedReceiveBuffer() const { return m_granted; }

private:
    void Receive();
    void ReportBuffer(std::size_t frameBytes);

    RtpFrameAssembler m_frames;
    unsigned m_port = 0;
    int m_socket = -1;
    int m_stopEvent = -1;
    int m_granted = 0;
    std::thread m_thread;
};

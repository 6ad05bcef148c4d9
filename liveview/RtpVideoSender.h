// The grabber's stream sink as a sender of uncompressed video over RTP (RFC 4175).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include <QString>

#include "liveview/FrameQueue.h"
#include "liveview/FrameRate.h"
#include "liveview/FrameStreamSink.h"
#include "platform/framework/DatagramSender.h"

// Sends each 4:2:0 frame as YCbCr-4:2:2, 8 bits (pixel groups Cb Y0 Cr Y1, each chroma row
// serving both luma rows of its pair), in datagrams of at most kMaxDatagram bytes, the marker
// on a frame's last one, with 90 kHz time stamps from the samples' times. A thread of its own
// spreads each frame's datagrams over most of the frame period, so a receiver's buffer never
// takes a frame in one burst. Send only queues the frame (a full queue drops it, counted).
class RtpVideoSender final : public FrameStreamSink {
public:
    static constexpr std::size_t kMaxDatagram = 1400;
    static constexpr int kPayloadType = 96;

    // width must be even (a pixel group is two pixels); the socket is open when this returns,
    // else OpenError says why.
    RtpVideoSender(const DatagramAddress& destination, int width, int height, FrameRate rate);
    ~RtpVideoSender() override;
    RtpVideoSender(const RtpVideoSender&) = delete;
    RtpVideoSender& operator=(const RtpVideoSender&) = delete;

    int OpenError() const { return m_openError; }

    void Stamp(double time) override { m_time = time; }
    int Send(const std::uint8_t* bytes, int count, int flags) override;

    std::uint64_t FramesSent() const { return m_framesSent.load(); }
    std::uint64_t PacketsSent() const { return m_packetsSent.load(); }
    std::uint64_t FramesDropped() const { return m_queue.Dropped(); }

    // The session description a receiver needs for this stream.
    static QString Sdp(const DatagramAddress& destination, int width, int height, FrameRate rate);
    // The 4:2:2 frame the receiver gets for a 4:2:0 frame of width x height, into out
    // (2 x width x height bytes).
    static void To422(const std::uint8_t* frame, int width, int height, std::uint8_t* out);

private:
    void Run();
    void SendFrame(const FrameQueue::Frame& frame);

    DatagramSender m_socket;
    const int m_width;
    const int m_height;
    const FrameRate m_rate;
    int m_openError = 0;
    double m_time = 0.0; // streaming thread only
    FrameQueue m_queue;
    std::vector<std::uint8_t> m_picture; // sender thread only: the frame in 4:2:2
    std::uint8_t m_packet[kMaxDatagram] = {};
    std::uint32_t m_ssrc = 0;
    std::uint32_t m_sequence = 0;
    std::uint32_t m_timestampBase = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<std::uint64_t> m_framesSent{0};
    std::atomic<std::uint64_t> m_packetsSent{0};
    std::thread m_thread;
};

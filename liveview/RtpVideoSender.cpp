// RFC 4175 packetisation and paced sending of the grabber's frames.
#include "liveview/RtpVideoSender.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>

namespace {
// Sends each 4:2:0 frame as uncompressed 4:2:2 over RTP from a worker thread. Send only queues a
// copy on the streaming thread; Run takes the frames in order, To422 expands each into m_picture,
// and SendFrame cuts that into datagrams spread over part of the frame period. Once the thread
// runs, m_picture, m_packet and m_sequence are used by it alone and need no lock. Sdp describes
// the stream to receivers, so its payload type, sampling and size must stay in step with what
// SendFrame writes.
constexpr std::size_t kRtpHeader = 12;
constexpr std::size_t kExtendedSequence = 2;
constexpr std::size_t kLineHeader = 6;
constexpr std::size_t kPixelGroup = 4; // Cb Y0 Cr Y1: two pixels
constexpr std::size_t kMaxSegments = 64;
// Includes the frame being sent, so at most two more wait behind it; further ones are dropped
// instead of adding delay.
constexpr std::size_t kQueuedFrames = 3;
// The share of a frame period a frame's datagrams are spread over, leaving room for jitter.
constexpr double kPacedShare = 0.8;
// Paces a stream of unknown rate, and agrees with the 30 frames per second Sdp then states.
constexpr double kUnknownPeriod = 1.0 / 30.0;

// Writes the low 16 bits in network order: 0x1234 becomes 0x12, 0x34.
void PutBig16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

void PutBig32(std::uint8_t* at, std::uint32_t value)
{
    PutBig16(at, value >> 16);
    PutBig16(at + 2, value & 0xFFFF);
}

struct Segment {
    std::size_t line;
    std::size_t offset; // bytes into the line
    std::size_t length;
};
} // namespace

RtpVideoSender::RtpVideoSender(const DatagramAddress& destination, int width, int height, FrameRate rate)
    : m_width(width), m_height(height), m_rate(rate),
      m_queue(kQueuedFrames, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2),
      m_picture(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2)
{
    std::random_device random;
    // RTP streams start from random identifiers, sequence numbers and timestamps, so two sessions
    // are unlikely to be confused.
    m_ssrc = random();
    m_sequence = random();
    m_timestampBase = random();
    if (!m_socket.Open(destination)) {
        m_openError = m_socket.GetLastError();
        return;
    }
    // Started last, when the members Run uses are ready. If the socket did not open there is no
    // thread, which is why the destructor tests joinable.
    m_thread = std::thread([this] { Run(); });
}

RtpVideoSender::~RtpVideoSender()
{
    // Set before Close, so the worker gives up the current frame at its next datagram and releases
    // queued frames unsent. The join must finish before the queue, buffers and socket are
    // destroyed.
    m_stopping.store(true);
    m_queue.Close();
    if (m_thread.joinable())
        m_thread.join();
}

int RtpVideoSender::Send(const std::uint8_t* bytes, int count, int)
{
    const std::size_t frameBytes = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 3 / 2;
    // A frame shorter than the configured size is refused, since To422 reads the full planes.
    if (count < 0 || static_cast<std::size_t>(count) < frameBytes || m_openError != 0)
        return 0;
    return m_queue.Push(bytes, frameBytes, m_time) ? count : 0;
}

// Interleaves the planes as Cb Y0 Cr Y1 and repeats each chroma row for two picture rows. A 4x2
// frame has 8 luma bytes, Cb at 8 and Cr at 10, and fills 16 bytes of out.
void RtpVideoSender::To422(const std::uint8_t* frame, int width, int height, std::uint8_t* out)
{
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const std::size_t c = w * h;
    const std::size_t pairs = w / 2;
    // A picture one row high has no chroma row; 128, the neutral chroma value, is written instead.
    const std::size_t chromaRows = h / 2;
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* luma = frame + y * w;
        // Rows 2k and 2k + 1 share chroma row k; an odd height's last row takes the last one.
        const std::size_t row = chromaRows == 0 ? 0 : std::min(y / 2, chromaRows - 1);
        const std::uint8_t* cb = frame + c + row * pairs;
        const std::uint8_t* cr = frame + c + c / 4 + row * pairs;
        for (std::size_t x = 0; x < pairs; ++x) {
            *out++ = chromaRows == 0 ? 128 : cb[x];
            *out++ = luma[2 * x];
            *out++ = chromaRows == 0 ? 128 : cr[x];
            *out++ = luma[2 * x + 1];
        }
    }
}

QString RtpVideoSender::Sdp(const DatagramAddress& destination, int width, int height, FrameRate rate)
{
    const QString family = destination.IsIpv6() ? QStringLiteral("IP6") : QStringLiteral("IP4");
    const QString host = destination.HostText();
    // An IPv4 multicast address carries the time to live its datagrams are sent with.
    const QString connection = destination.IsMulticast() && !destination.IsIpv6() ? host + QStringLiteral("/1") : host;
    if (!rate.IsKnown())
        rate = FrameRate{30, 1};
    // Whole rates are written plainly, as 25, and others as a fraction, as 30000/1001.
    const QString exactRate = rate.denominator == 1 ? QString::number(rate.numerator)
                                                    : QStringLiteral("%1/%2").arg(rate.numerator).arg(rate.denominator);
    return QStringLiteral("v=0\n"
                          "o=- 0 1 IN %1 %2\n"
                          "s=Vidmo\n"
                          "c=IN %1 %3\n"
                          "t=0 0\n"
                          "m=video %4 RTP/AVP %5\n"
                          "a=rtpmap:%5 raw/90000\n"
                          "a=fmtp:%5 sampling=YCbCr-4:2:2; width=%6; height=%7; exactframerate=%8; depth=8; "
                          "colorimetry=BT601-5\n")
        .arg(family, host, connection)
        .arg(destination.Port())
        .arg(kPayloadType)
        .arg(width)
        .arg(height)
        .arg(exactRate);
}

void RtpVideoSender::Run()
{
    while (FrameQueue::Frame* frame = m_queue.Take()) {
        if (!m_stopping.load())
            SendFrame(*frame);
        // Released whether sent or skipped; otherwise the slot would be lost to Push.
        m_queue.Release(frame);
    }
}

void RtpVideoSender::SendFrame(const FrameQueue::Frame& frame)
{
    To422(frame.bytes.data(), m_width, m_height, m_picture.data());
    const std::size_t lineBytes = static_cast<std::size_t>(m_width) * 2;
    const auto lines = static_cast<std::size_t>(m_height);
    const std::size_t room = kMaxDatagram - kRtpHeader - kExtendedSequence;
    // Division rounded up: 1,000 picture bytes at 400 a datagram give (1000 + 399) / 400 = 3. It
    // counts one line header per datagram, so the loop may send more; the figure only sets the
    // spacing.
    const std::size_t packets = std::max<std::size_t>(1, (lineBytes * lines + room - kLineHeader - 1) /
                                                             (room - kLineHeader));
    const double period = m_rate.IsKnown() ? m_rate.Period() : kUnknownPeriod;
    // At 25 frames per second and 100 packets this is 0.04 * 0.8 / 100 s, or 0.32 ms.
    const auto spacing = std::chrono::duration<double>(period * kPacedShare / static_cast<double>(packets));
    const auto start = std::chrono::steady_clock::now();
    // Ticks of the 90 kHz clock that Sdp announces: 0.04 s is 3,600. The sum wraps at 32 bits, and
    // all datagrams of a frame carry the same value.
    const auto timestamp = m_timestampBase + static_cast<std::uint32_t>(std::llround(frame.time * 90000.0));

    std::size_t line = 0;
    std::size_t offset = 0;
    std::size_t index = 0;
    while (line < lines && !m_stopping.load()) {
        // Plan the datagram: line segments of whole pixel groups while they fit.
        Segment segments[kMaxSegments];
        std::size_t count = 0;
        std::size_t left = room;
        while (line < lines && count < kMaxSegments && left >= kLineHeader + kPixelGroup) {
            // Takes the rest of the line or as many whole groups as fit after the header: with 60
            // bytes left, (60 - 6) / 4 * 4 = 52. When a line ends early, the next may start in the
            // same datagram.
            const std::size_t take = std::min(lineBytes - offset, (left - kLineHeader) / kPixelGroup * kPixelGroup);
            segments[count++] = Segment{line, offset, take};
            left -= kLineHeader + take;
            offset += take;
            if (offset == lineBytes) {
                ++line;
                offset = 0;
            }
        }
        // Sets the marker bit, which tells the receiver that the frame is complete.
        const bool last = line >= lines;
        std::uint8_t* p = m_packet;
        p[0] = 0x80; // version 2, no padding, extension or contributing sources
        p[1] = static_cast<std::uint8_t>((last ? 0x80 : 0x00) | kPayloadType);
        // The 32-bit sequence number is split: for 0x00012345 the RTP header carries 0x2345 and
        // the extended field 0x0001.
        PutBig16(p + 2, m_sequence & 0xFFFF);
        PutBig32(p + 4, timestamp);
        PutBig32(p + 8, m_ssrc);
        PutBig16(p + 12, m_sequence >> 16);
        p += kRtpHeader + kExtendedSequence;
        for (std::size_t i = 0; i < count; ++i, p += kLineHeader) {
            const Segment& s = segments[i];
            PutBig16(p, static_cast<std::uint32_t>(s.length));
            PutBig16(p + 2, static_cast<std::uint32_t>(s.line & 0x7FFF));
            // Set on all line headers but the datagram's last, so the receiver knows where the
            // pixel data begins.
            const std::uint32_t more = i + 1 < count ? 0x8000 : 0;
            // The offset is sent in pixels of two bytes each: byte 8 is pixel 4.
            PutBig16(p + 4, more | static_cast<std::uint32_t>((s.offset / 2) & 0x7FFF));
        }
        // The data follows all the headers, in the same order.
        for (std::size_t i = 0; i < count; ++i) {
            const Segment& s = segments[i];
            std::memcpy(p, m_picture.data() + s.line * lineBytes + s.offset, s.length);
            p += s.length;
        }
        // Each datagram is timed from the frame's start, not from the one before, so delays do not
        // add up. The first goes out at once.
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  spacing * static_cast<double>(index)));
        if (m_socket.Send(m_packet, static_cast<std::size_t>(p - m_packet)))
            m_packetsSent.fetch_add(1);
        // Advances even when the send failed, so the receiver sees a gap and can tell that a
        // datagram is lost.
        ++m_sequence;
        ++index;
    }
    m_framesSent.fetch_add(1);
}

// From a frame's last RTP packet sent to its frame on the X screen: sends 1280x720 4:2:2 RFC 4175
// frames that carry their number as the screen barcode (ScreenBarcode.h) to a port, and reads the
// barcode's row off the screen about every 0.3 ms, both on one clock.
//
// Usage: rtp_latency_probe PORT FPS SECONDS
// Sends from the start; once a changing barcode shows (within 20 s) it measures for SECONDS and
// prints "latency_ms median M p95 P min A max B frames_seen N frames_sent S".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "ScreenBarcode.h"

namespace {
using Clock = std::chrono::steady_clock;
// Draw, SendFrame and the packet count are all worked out from this size. The receiving end must
// be set to the same width and height, since the packets carry only line numbers and offsets.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kGroupsPerPacket = 320; // two packets per line
// The number on the screen therefore repeats after 1024 frames, about 17 s at 60 fps, and the same
// value is the index into m_sent.
constexpr int kFrameNumbers = 1024;   // what the barcode's ten bits hold

// The frame's UYVY bytes: a grey picture whose top eighth is the barcode of number.
void Draw(std::vector<std::uint8_t>& frame, int number)
{
    // Only luma in the top 90 rows is rewritten. The chroma bytes and the rest of the picture keep
    // the 128 the constructor filled in, so each call replaces the previous barcode completely.
    const int cells = screen_barcode::kCells;
    for (int y = 0; y < kHeight / 8; ++y) {
        std::uint8_t* row = frame.data() + static_cast<std::size_t>(y) * kWidth * 2;
        for (int x = 0; x < kWidth; ++x) {
            // Cells are 1280 / 22, about 58.2 pixels, wide: x = 58 still falls in cell 0 and x =
            // 59 in cell 1.
            const int cell = x * cells / kWidth;
            bool white = cell == 0 || cell == cells - 1;
            // Cells 1 to 10 take bits 9 down to 0, and cells 11 to 20 take the same bits inverted.
            // For number 5, cells 8 and 10 are white, and cells 18 and 20 are the only dark ones
            // of the second half.
            if (cell >= 1 && cell <= screen_barcode::kBits)
                white = ((number >> (screen_barcode::kBits - cell)) & 1) != 0;
            else if (cell > screen_barcode::kBits && cell < cells - 1)
                white = ((number >> (2 * screen_barcode::kBits - cell)) & 1) == 0;
            // In UYVY the odd bytes are luma; 235 and 16 are white and black in video range, well
            // to either side of the threshold in Lightness.
            row[2 * x + 1] = white ? 235 : 16;
        }
    }
}

// Run belongs to the sending thread, which alone touches the frame and the sequence number.
// Another thread may call SentAt and Count meanwhile, because those read atomics.
class Sender {
public:
    Sender(int port, int fps) : m_fd(::socket(AF_INET, SOCK_DGRAM, 0)), m_fps(fps)
    {
        m_to.sin_family = AF_INET;
        m_to.sin_port = htons(static_cast<std::uint16_t>(port));
        m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_frame.assign(static_cast<std::size_t>(kWidth) * kHeight * 2, 128);
        for (auto& time : m_sent)
            time.store(0);
    }
    ~Sender() { ::close(m_fd); }
    void Run(const std::atomic<bool>& stop)
    {
        // At 60 fps this is 16,666,666 ns. The division needs fps to be at least 1, which main
        // ensures.
        const auto period = std::chrono::nanoseconds(1'000'000'000 / m_fps);
        auto next = Clock::now();
        // The next time is counted from the schedule and not from the end of the send, so sending
        // time does not add up into drift. The stop flag is looked at once per frame, so a join
        // can wait about one period.
        for (int number = 0; !stop.load(); ++number, next += period) {
            std::this_thread::sleep_until(next);
            Draw(m_frame, number % kFrameNumbers);
            // The RTP video clock runs at 90 kHz: at 60 fps each frame advances the timestamp by
            // 1500. All packets of a frame share the value.
            SendFrame(static_cast<std::uint32_t>(number) * (90000u / static_cast<unsigned>(m_fps)));
            // Stamped after SendFrame returns, so the latency starts at the last packet and leaves
            // out the time spent drawing and sending.
            m_sent[static_cast<std::size_t>(number % kFrameNumbers)].store(Clock::now().time_since_epoch().count());
            m_count.store(number + 1);
        }
    }
    // When the frame last sent with this number left, in clock ticks (0: never).
    Clock::rep SentAt(int number) const { return m_sent[static_cast<std::size_t>(number)].load(); }
    int Count() const { return m_count.load(); }

private:
    void SendFrame(std::uint32_t timestamp)
    {
        // Two pixels share one four-byte group, so a line is 640 groups or two packets, and a
        // frame is 1440 packets of 1300 bytes each.
        constexpr int kPacketsPerLine = kWidth / 2 / kGroupsPerPacket;
        constexpr std::size_t kPacketBytes = 12 + 2 + 6 + kGroupsPerPacket * 4;
        // Packets are gathered 64 at a time to save system calls. The headers point into vectors
        // and vectors into packets, so a slot may be refilled only after its batch has been sent.
        std::array<std::array<std::uint8_t, kPacketBytes>, 64> packets{};
        std::array<iovec, 64> vectors{};
        std::array<mmsghdr, 64> headers{};
        int queued = 0;
        const int total = kHeight * kPacketsPerLine;
        for (int i = 0; i < total; ++i) {
            const int line = i / kPacketsPerLine;
            // The offset counts pixels, not bytes: 0 for the first packet of a line and 640 for
            // the second.
            const int offset = (i % kPacketsPerLine) * kGroupsPerPacket * 2;
            std::uint8_t* p = packets[static_cast<std::size_t>(queued)].data();
            const std::uint16_t sequence = m_sequence++;
            p[0] = 0x80;
            // The top bit is the RTP marker, set only on the frame's last packet (i = 1439), which
            // tells the receiver that the picture is complete. The payload type is 96, from the
            // dynamic range.
            p[1] = static_cast<std::uint8_t>((i + 1 == total ? 0x80 : 0) | 96);
            p[2] = static_cast<std::uint8_t>(sequence >> 8);
            p[3] = static_cast<std::uint8_t>(sequence);
            for (int b = 0; b < 4; ++b)
                p[4 + b] = static_cast<std::uint8_t>(timestamp >> (24 - 8 * b));
            std::memset(p + 8, 0x24, 4); // the source identifier
            // The upper half of the extended sequence number stays 0; the 16-bit number in bytes 2
            // and 3 simply wraps.
            p[12] = p[13] = 0;
            const int length = kGroupsPerPacket * 4;
            p[14] = static_cast<std::uint8_t>(length >> 8);
            p[15] = static_cast<std::uint8_t>(length);
            p[16] = static_cast<std::uint8_t>(line >> 8);
            p[17] = static_cast<std::uint8_t>(line);
            p[18] = static_cast<std::uint8_t>(offset >> 8);
            p[19] = static_cast<std::uint8_t>(offset);
            std::memcpy(p + 20, m_frame.data() + (static_cast<std::size_t>(line) * kWidth + offset) * 2,
                        static_cast<std::size_t>(length));
            vectors[static_cast<std::size_t>(queued)] = {p, kPacketBytes};
            headers[static_cast<std::size_t>(queued)] = {};
            headers[static_cast<std::size_t>(queued)].msg_hdr.msg_iov = &vectors[static_cast<std::size_t>(queued)];
            headers[static_cast<std::size_t>(queued)].msg_hdr.msg_iovlen = 1;
            headers[static_cast<std::size_t>(queued)].msg_hdr.msg_name = &m_to;
            headers[static_cast<std::size_t>(queued)].msg_hdr.msg_namelen = sizeof m_to;
            // A full frame goes out as 22 batches of 64 and a last one of 32.
            if (++queued == 64 || i + 1 == total) {
                // sendmmsg may take only part of the batch, so the loop goes on from the first
                // unsent packet. On an error the rest of the batch is dropped and the frame
                // continues.
                for (int sent = 0; sent < queued;) {
                    const int n = ::sendmmsg(m_fd, headers.data() + sent, static_cast<unsigned>(queued - sent), 0);
                    if (n <= 0)
                        break;
                    sent += n;
                }
                queued = 0;
            }
        }
    }

    int m_fd;
    int m_fps;
    sockaddr_in m_to{};
    std::vector<std::uint8_t> m_frame;
    std::uint16_t m_sequence = 0;
    std::array<std::atomic<Clock::rep>, kFrameNumbers> m_sent;
    std::atomic<int> m_count{0};
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PORT FPS SECONDS\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int fps = std::max(1, std::atoi(argv[2]));
    const double seconds = std::atof(argv[3]);
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "rtp_latency_probe: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_screen_t* screen = it.data;

    Sender sender(port, fps);
    std::atomic<bool> stop{false};
    std::thread sending([&] { sender.Run(stop); });
    std::optional<screen_barcode::Placement> placement;
    for (const auto until = Clock::now() + std::chrono::seconds(20); !placement && Clock::now() < until;)
        placement = screen_barcode::Locate(c, screen);
    // The thread must be stopped and joined before returning, since destroying a joinable
    // std::thread ends the program.
    if (!placement) {
        stop.store(true);
        sending.join();
        std::fprintf(stderr, "rtp_latency_probe: no barcode on the screen\n");
        return 1;
    }
    const screen_barcode::Span span = placement->span;
    std::vector<double> latencies;
    latencies.reserve(static_cast<std::size_t>(seconds * fps * 2 + 16));
    int last = -1;
    const int sentBefore = sender.Count();
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (auto next = start; next < end; next += std::chrono::microseconds(300)) {
        std::this_thread::sleep_until(next);
        screen_barcode::ImageReply row = screen_barcode::Grab(c, screen->root, span.x, placement->row, span.width, 1);
        // Taken once the reply is here, so the time of the grab itself is part of the latency.
        const auto seen = Clock::now();
        if (!row)
            continue;
        // The grabbed row begins at the barcode's left edge, so its span starts at 0 and not at
        // span.x.
        const std::optional<int> value = screen_barcode::Decode(
            screen_barcode::Lightness(xcb_get_image_data(row.get()), span.width), screen_barcode::Span{0, span.width});
        // Only the first sight of a number counts; later reads of the same frame would add the
        // time it stays on the screen.
        if (!value || *value == last)
            continue;
        last = *value;
        const Clock::rep sent = sender.SentAt(*value);
        const double ms =
            std::chrono::duration<double, std::milli>(seen.time_since_epoch() - Clock::duration(sent)).count();
        // A stamp can be missing, or still be that of 1024 frames ago when the frame shows before
        // its new stamp is stored. At usual rates such an old stamp is many seconds back, so the
        // one-second limit drops it.
        if (sent != 0 && ms >= 0 && ms < 1000)
            latencies.push_back(ms);
    }
    const int sentDuring = sender.Count() - sentBefore;
    stop.store(true);
    sending.join();
    xcb_disconnect(c);
    if (latencies.empty()) {
        std::fprintf(stderr, "rtp_latency_probe: no frame read\n");
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    // The index is rounded down: with 10 latencies the median is element 4 (4.5) and p95 element 8
    // (8.55). The list must be sorted and not empty.
    const auto at = [&](double q) {
        return latencies[static_cast<std::size_t>(q * static_cast<double>(latencies.size() - 1))];
    };
    std::printf("latency_ms median %.2f p95 %.2f min %.2f max %.2f frames_seen %zu frames_sent %d\n", at(0.5), at(0.95),
                latencies.front(), latencies.back(), latencies.size(), sentDuring);
    return 0;
}

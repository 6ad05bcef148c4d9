// The grabber's two sinks on their own: the YUV4MPEG2 writer and the RFC 4175 sender, and the
// frame rates and queue they share.
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <cerrno>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <vector>

#include "liveview/FrameQueue.h"
#include "liveview/FrameRate.h"
#include "liveview/RtpVideoSender.h"
#include "liveview/SessionStatistics.h"
#include "liveview/Y4mRecorder.h"
#include "platform/framework/File.h"

namespace {

TEST(FrameRate, IntervalsBecomeTheFractionsFilesWrite)
{
    // Intervals count units of 100 ns, so 10,000,000 is one frame a second. 333333 is 1/30 s cut
    // to a whole unit and must still give 30/1, while 333667 is 1001/30000 s (333666.67 units)
    // rounded and must give the NTSC fraction. 1234567 is near no usual rate and keeps its exact
    // ratio. Zero and negative intervals give 0/1, so the denominator is never zero.
    const struct {
        std::int64_t interval;
        std::uint32_t numerator;
        std::uint32_t denominator;
    } cases[] = {
        {400000, 25, 1},
        {666666, 15, 1},
        {333333, 30, 1},
        {333667, 30000, 1001},
        {417083, 24000, 1001},
        {10'000'000, 1, 1},
        {1234567, 10000000, 1234567},
        {0, 0, 1},
        {-5, 0, 1},
    };
    for (const auto& c : cases) {
        const FrameRate rate = FrameRate::FromInterval(c.interval);
        EXPECT_EQ(rate.numerator, c.numerator) << c.interval;
        EXPECT_EQ(rate.denominator, c.denominator) << c.interval;
    }
}

TEST(FrameQueue, AFullQueueDropsAndCountsWhileTheWorkerHoldsNothingBack)
{
    // Room for two frames of four bytes. The test plays both producer and worker on one thread, so
    // the order of pushes and takes is fixed.
    FrameQueue queue(2, 4);
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_TRUE(queue.Push(bytes, 4, 0.5));
    EXPECT_TRUE(queue.Push(bytes, 4, 1.0));
    // With both places taken, Push returns false at once instead of waiting, and the refused frame
    // is counted as dropped.
    EXPECT_FALSE(queue.Push(bytes, 4, 1.5));
    EXPECT_EQ(queue.Dropped(), 1u);
    FrameQueue::Frame* first = queue.Take();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->time, 0.5);
    // The frame goes back before the next push, which then has a place to go into.
    queue.Release(first);
    EXPECT_TRUE(queue.Push(bytes, 4, 2.0));
    // Close has to come before the draining loop, which ends only when Take returns null.
    queue.Close();
    // Closed: what is queued still comes out, then nothing.
    int drained = 0;
    while (FrameQueue::Frame* frame = queue.Take()) {
        ++drained;
        queue.Release(frame);
    }
    // The two are the frames stamped 1.0 and 2.0: 0.5 was taken earlier and 1.5 never got in.
    EXPECT_EQ(drained, 2);
    // A push after Close is refused too, but it is not a drop: the count stays at 1.
    EXPECT_FALSE(queue.Push(bytes, 4, 3.0));
    EXPECT_EQ(queue.Dropped(), 1u);
}

QByteArray ReadAll(const QString& path)
{
    // A file that cannot be opened reads as empty, so the caller's header check fails rather than
    // the helper.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A 4:2:0 frame as the grabber lays it out: luma, then w/2 x h/2 of Cb, then of Cr, then the
// leftover bytes of (w x h x 3) / 2.
std::vector<std::uint8_t> GrabberFrame(int width, int height, std::uint8_t seed)
{
    // Multiplying before halving matters for odd sizes: 5 x 3 gives 45 / 2 = 22 bytes.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width * height * 3 / 2));
    // Values wrap at 256. As 7 is odd, they repeat only every 256 bytes, so a byte copied from a
    // nearby wrong place shows up.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(seed + i * 7);
    return frame;
}

TEST(Y4mRecorder, WritesTheHeaderAndEveryFrameAndWidensAnOddFramesChroma)
{
    // Declared before the file so that it is destroyed after it: the directory is deleted with
    // everything in it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.y4m"));
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeWrite | CFile::modeCreate));
    constexpr int w = 5;
    constexpr int h = 3;
    const std::vector<std::uint8_t> frame = GrabberFrame(w, h, 3);
    {
        // The inner block ends the recorder's life before the file it was given is closed. The
        // file in turn is closed before it is read back.
        Y4mRecorder recorder(file, w, h, FrameRate{30000, 1001}, nullptr);
        recorder.Write(frame.data(), static_cast<std::uint32_t>(frame.size()));
        recorder.Write(frame.data(), static_cast<std::uint32_t>(frame.size()));
        // A short frame is no frame.
        recorder.Write(frame.data(), 4);
        recorder.Finish();
        // The 4-byte write, short of the 22 a frame needs, counts neither as a frame nor as a
        // failure.
        EXPECT_EQ(recorder.FramesWritten(), 2u);
        EXPECT_FALSE(recorder.Failed());
    }
    file.Close();
    const QByteArray written = ReadAll(path);
    const QByteArray header = "YUV4MPEG2 W5 H3 F30000:1001 Ip A1:1 C420jpeg\n";
    ASSERT_TRUE(written.startsWith(header));
    // The file's chroma is 3 x 2: the grabber's 2 x 1, its last column and row repeated.
    QByteArray expected = "FRAME\n" + QByteArray(reinterpret_cast<const char*>(frame.data()), w * h);
    const std::size_t c = w * h;
    // Cr starts a quarter of the luma size after Cb: with c = 15 the planes begin at 15 and 18,
    // although each holds only two chroma bytes. Both output rows read the single source row, and
    // min(x, 1) picks columns 0, 1, 1.
    for (std::size_t plane : {c, c + c / 4}) {
        for (int row = 0; row < 2; ++row) {
            for (int x = 0; x < 3; ++x)
                expected += static_cast<char>(frame[plane + static_cast<std::size_t>(std::min(x, 1))]);
        }
    }
    // Comparing everything after the header also proves that the short write left no bytes behind.
    EXPECT_EQ(written.mid(header.size()), expected + expected);
}

// A device that is full: the writer stops, reports once, and drops what comes after.
TEST(Y4mRecorder, AFailedWriteReportsOnceAndWritesNoMore)
{
    CFile file;
    // On Linux this device opens normally and fails writes with ENOSPC, so the error arises in
    // writing and not in opening.
    if (!file.Open(QStringLiteral("/dev/full"), CFile::modeWrite | CFile::shareDenyNone))
        GTEST_SKIP() << "no /dev/full here";
    // Atomic, so the callback may run on another thread than the test's. Both are declared before
    // the recorder, whose callback refers to them, and so outlive it.
    std::atomic<int> reports{0};
    std::atomic<int> reported{0};
    const std::vector<std::uint8_t> frame = GrabberFrame(16, 16, 1);
    Y4mRecorder recorder(file, 16, 16, FrameRate{25, 1}, [&](int error) {
        // The error is stored before the count goes up, so whoever sees the count also sees the
        // error.
        reported = error;
        ++reports;
    });
    // Several frames, so that a recorder reporting each failed write would be caught by the count
    // of 1.
    for (int i = 0; i < 5; ++i)
        recorder.Write(frame.data(), static_cast<std::uint32_t>(frame.size()));
    recorder.Finish();
    EXPECT_EQ(reports.load(), 1);
    EXPECT_EQ(reported.load(), ENOSPC);
    EXPECT_TRUE(recorder.Failed());
    EXPECT_EQ(recorder.FramesWritten(), 0u);
}

// A UDP socket on the loopback that collects every datagram sent to it.
class Collector {
public:
    Collector()
    {
        // The address keeps port 0, which lets the kernel choose a free port; getsockname then
        // tells which one, and tests running side by side do not collide.
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Nothing is read until the sending is over, so the datagrams wait in this buffer, and
        // those that do not fit would be lost silently. The kernel may grant less than is asked.
        const int buffer = 8 * 1024 * 1024;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~Collector() { ::close(m_fd); }
    unsigned Port() const { return m_port; }

    // Datagrams until none comes for timeoutMs.
    std::vector<std::vector<std::uint8_t>> Receive(int timeoutMs)
    {
        std::vector<std::vector<std::uint8_t>> datagrams;
        // The timeout starts anew with each datagram: it measures silence, not the total time.
        pollfd wait{m_fd, POLLIN, 0};
        while (::poll(&wait, 1, timeoutMs) > 0) {
            // Larger than any UDP payload, so recv cannot cut a datagram short and hide that it
            // was too long.
            std::vector<std::uint8_t> datagram(65536);
            const ssize_t n = ::recv(m_fd, datagram.data(), datagram.size(), 0);
            if (n < 0)
                break;
            datagram.resize(static_cast<std::size_t>(n));
            datagrams.push_back(std::move(datagram));
        }
        return datagrams;
    }

private:
    int m_fd = -1;
    unsigned m_port = 0;
};

// Network byte order. The result is 32 bits wide so that Big32 can shift it left by 16 without
// overflowing a signed int.
std::uint32_t Big16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t Big32(const std::uint8_t* p) { return (Big16(p) << 16) | Big16(p + 2); }

struct SenderCase {
    int width;
    int height;
};

class RtpVideoSenderTest : public testing::TestWithParam<SenderCase> {};

// Every datagram within 1,400 bytes, version 2 and type 96, the marker on each frame's last one
// only, sequence numbers one after another, one time stamp a frame 90 kHz apart; the line
// segments put back together are the 4:2:2 frame.
TEST_P(RtpVideoSenderTest, PacketsCarryEachFrameWhole)
{
    const auto [w, h] = GetParam();
    Collector collector;
    const HostLookupResult destination = DatagramSender::Resolve(QStringLiteral("127.0.0.1"), collector.Port());
    ASSERT_TRUE(destination.address.IsValid()) << destination.error.toStdString();
    std::vector<std::vector<std::uint8_t>> frames = {GrabberFrame(w, h, 0), GrabberFrame(w, h, 99)};
    // The nominal 100 frames a second deliberately differs from the 40 ms between stamps: time
    // stamps derived from the rate would lie 900 ticks apart, not the 3600 expected below.
    RtpVideoSender sender(destination.address, w, h, FrameRate{100, 1});
    ASSERT_EQ(sender.OpenError(), 0);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Stamp comes before Send, as it gives the time of the frame that follows.
        sender.Stamp(1.5 + 0.04 * static_cast<double>(i));
        EXPECT_EQ(sender.Send(frames[i].data(), static_cast<int>(frames[i].size()), 0),
                  static_cast<int>(frames[i].size()));
        // One frame at a time: the queue holds few, and this test is about the packets.
        for (int wait = 0; wait < 200 && sender.FramesSent() <= i; ++wait)
            ::usleep(5000);
    }
    ASSERT_EQ(sender.FramesSent(), 2u);
    const std::vector<std::vector<std::uint8_t>> datagrams = collector.Receive(500);
    // Equal counts show that no datagram was lost on the way, so a gap found below is the
    // sender's.
    ASSERT_EQ(datagrams.size(), sender.PacketsSent());

    // 4:2:2 at 8 bits takes four bytes for two pixels.
    const std::size_t lineBytes = static_cast<std::size_t>(w) * 2;
    std::vector<std::vector<std::uint8_t>> rebuilt(2,
                                                   std::vector<std::uint8_t>(lineBytes * static_cast<std::size_t>(h)));
    std::vector<std::uint32_t> stamps;
    std::size_t frame = 0;
    std::uint32_t sequence = 0;
    for (std::size_t d = 0; d < datagrams.size(); ++d) {
        const std::vector<std::uint8_t>& p = datagrams[d];
        ASSERT_LE(p.size(), RtpVideoSender::kMaxDatagram);
        // The headers alone take 20 bytes: 12 of RTP, 2 of extended sequence number and 6 for one
        // line header.
        ASSERT_GT(p.size(), 20u);
        EXPECT_EQ(p[0], 0x80);
        EXPECT_EQ(p[1] & 0x7F, 96);
        // RFC 4175 puts the upper 16 bits of the sequence number in front of the line headers.
        // Joined to the lower 16 from the RTP header, the number still rises by one when the lower
        // half wraps from 65535 to 0.
        const std::uint32_t full = (Big16(p.data() + 12) << 16) | Big16(p.data() + 2);
        if (d > 0) {
            EXPECT_EQ(full, sequence + 1) << "datagram " << d;
        }
        sequence = full;
        // The first datagram of a frame sets the time stamp that the rest of that frame must
        // repeat.
        if (stamps.size() == frame)
            stamps.push_back(Big32(p.data() + 4));
        EXPECT_EQ(Big32(p.data() + 4), stamps[frame]);
        // The line headers, then their segments in the same order.
        std::vector<std::array<std::uint32_t, 3>> segments;
        std::size_t at = 14;
        // Bit 15 of the offset field says that another line header follows. The step of 6 also
        // runs after the last header, which leaves at on the first payload byte.
        for (bool more = true; more; at += 6) {
            // Length is in bytes but offset in pixels, hence the offset * 2 below. The masks
            // remove the field bit from the line number and the continuation bit from the offset.
            segments.push_back({Big16(&p[at]), Big16(&p[at + 2]) & 0x7FFF, Big16(&p[at + 4]) & 0x7FFF});
            more = (p[at + 4] & 0x80) != 0;
        }
        for (const auto& [length, line, offset] : segments) {
            // Two pixels share one Cb and Cr, so a segment may not split their four bytes.
            ASSERT_EQ(length % 4, 0u);
            ASSERT_LE(offset * 2 + length, lineBytes);
            ASSERT_LE(at + length, p.size());
            std::copy_n(p.begin() + static_cast<std::ptrdiff_t>(at), length,
                        rebuilt[frame].begin() + static_cast<std::ptrdiff_t>(line * lineBytes + offset * 2));
            at += length;
        }
        EXPECT_EQ(at, p.size());
        const bool marker = (p[1] & 0x80) != 0;
        const auto& [length, line, offset] = segments.back();
        EXPECT_EQ(marker, line == static_cast<std::uint32_t>(h - 1) && offset * 2 + length == lineBytes) << d;
        if (marker)
            ++frame;
    }
    ASSERT_EQ(frame, 2u);
    EXPECT_EQ(stamps[1] - stamps[0], 3600u) << "40 ms at 90 kHz";
    for (std::size_t i = 0; i < 2; ++i) {
        std::vector<std::uint8_t> expected(lineBytes * static_cast<std::size_t>(h));
        // The expected frame comes from the sender's own conversion, so this comparison proves the
        // transport only. The checks after the loop test the conversion itself against the source.
        RtpVideoSender::To422(frames[i].data(), w, h, expected.data());
        EXPECT_EQ(rebuilt[i], expected) << "frame " << i;
    }
    // Each chroma row serves the luma rows of its pair: row 1 carries row 0's Cb and Cr.
    EXPECT_EQ(rebuilt[0][0], rebuilt[0][lineBytes]);
    // Bytes run Cb, Y, Cr, Y: offset 0 holds the first Cb and offset 2 the first Cr.
    EXPECT_EQ(rebuilt[0][2], rebuilt[0][lineBytes + 2]);
    EXPECT_EQ(rebuilt[0][0], frames[0][static_cast<std::size_t>(w * h)]);
}

TEST(RtpVideoSender, TheSessionDescriptionNamesTheStreamAndItsDestination)
{
    const DatagramAddress unicast = DatagramSender::Resolve(QStringLiteral("127.0.0.1"), 5004).address;
    const QString sdp = RtpVideoSender::Sdp(unicast, 320, 240, FrameRate{30000, 1001});
    // The newline is part of the match: a unicast address must have no suffix, while the multicast
    // one below carries its time to live, /1.
    EXPECT_TRUE(sdp.contains(QStringLiteral("c=IN IP4 127.0.0.1\n"))) << sdp.toStdString();
    EXPECT_TRUE(sdp.contains(QStringLiteral("m=video 5004 RTP/AVP 96\n")));
    EXPECT_TRUE(sdp.contains(QStringLiteral("a=rtpmap:96 raw/90000\n")));
    EXPECT_TRUE(sdp.contains(
        QStringLiteral("a=fmtp:96 sampling=YCbCr-4:2:2; width=320; height=240; exactframerate=30000/1001; depth=8")));
    const DatagramAddress group = DatagramSender::Resolve(QStringLiteral("239.255.0.7"), 6000).address;
    ASSERT_TRUE(group.IsMulticast());
    EXPECT_TRUE(RtpVideoSender::Sdp(group, 2, 2, FrameRate{}).contains(QStringLiteral("c=IN IP4 239.255.0.7/1\n")));
    const DatagramAddress six = DatagramSender::Resolve(QStringLiteral("::1"), 6000).address;
    // The IPv6 form is checked only where the host resolves such an address.
    if (six.IsValid()) {
        EXPECT_TRUE(RtpVideoSender::Sdp(six, 2, 2, FrameRate{}).contains(QStringLiteral("c=IN IP6 ::1\n")));
    }
    // The .invalid domain is reserved never to exist, so the lookup must fail and say why.
    EXPECT_FALSE(DatagramSender::Resolve(QStringLiteral("no-such-host.invalid"), 1).error.isEmpty());
}

// A 64-pixel line is 128 bytes, so several fit in one datagram; a 1920-pixel line is 3840 bytes
// and has to be split. Height 3 adds a last row without a partner to share chroma with.
INSTANTIATE_TEST_SUITE_P(Sizes, RtpVideoSenderTest, testing::Values(SenderCase{64, 4}, SenderCase{1920, 3}),
                         [](const testing::TestParamInfo<SenderCase>& c) {
                             // Test names allow only letters, digits and underscores, hence
                             // "64x4".
                             return std::to_string(c.param.width) + "x" + std::to_string(c.param.height);
                         });

} // namespace

namespace {
// The teardown line for each kind of source: the pane's own counts, then the source's group.
TEST(SessionStatistics, TheTotalsLineGivesEachKindOfSourceItsOwnCounts)
{
    SessionStatistics statistics;
    SessionFacts facts;
    facts.width = 640;
    facts.height = 480;
    facts.layout = QStringLiteral("YUY2");
    statistics.Start(facts, SessionCounters{});
    SessionCounters counters;
    counters.received = 90;
    counters.hasRenderer = true;
    counters.renderer = RendererStatistics{90, 88, 2, 1};
    counters.hasSource = true;
    // The sources are filled by position and fields left out are zero, so a field inserted in
    // SourceStatistics shifts these numbers. Some values given, such as the 88 in the Rtp row, do
    // not appear in the line.
    const struct {
        SourceStatistics source;
        const char* tail;
    } cases[] = {
        {{SourceKind::Camera, 93, 3}, "camera delivered 93, driver dropped 3\n"},
        {{SourceKind::File, 90, 0, 90, 2}, "file delivered 90, read 90, loops 2\n"},
        {{SourceKind::Datagram, 90, 0, 0, 0, 95, 3648000, 0, 0, 0, 5},
         "udp delivered 90, packets 95, bytes 3648000, lost 0, "
         "malformed 5, incomplete 0, jitter 0.00 ms\n"},
        {{SourceKind::Rtp, 90, 0, 0, 0, 9000, 12000000, 7, 0, 0, 1, 88, 2, 1.25},
         "rtp delivered 90, packets 9000, bytes "
         "12000000, lost 7, malformed 1, incomplete 2, "
         "jitter 1.25 ms\n"},
    };
    for (const auto& c : cases) {
        counters.source = c.source;
        EXPECT_EQ(statistics.TotalsLine(counters),
                  std::string("Session totals: 640x480 YUY2, received 90, shown 88, renderer dropped 2, late 1, ") +
                      c.tail);
    }
    // The source still holds the Rtp figures from the loop's last round; clearing the flag alone
    // must keep them out of the line.
    counters.hasSource = false;
    // The recording and sending parts were absent from the lines above, where these counts were
    // not set. Once sending appears, its drop count is printed even at 0.
    counters.recorded = 80;
    counters.recordDropped = 4;
    counters.framesSent = 70;
    counters.packetsSent = 19600;
    EXPECT_EQ(statistics.TotalsLine(counters),
              "Session totals: 640x480 YUY2, received 90, shown 88, renderer dropped 2, "
              "late 1, recorded 80, record dropped 4, sent 70 in 19600 packets, send "
              "dropped 0\n");
}
} // namespace

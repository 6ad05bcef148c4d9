// The push source on an RTP port: frames from real datagrams through the pin, the receive
// buffer's debug line, the session's counters through the statistics interface and at teardown.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/framework/MessageBox.h"
#include "platform/media/graph/SystemClock.h"
#include "simulator/RawFrameConverter.h"
#include "simulator/UdpRecvSocket.h"
#include "tests/simulator/RtpTestPackets.h"
#include "tests/simulator/RtpTestSupport.h"
#include "tests/support/DebugLines.h"
#include "tests/support/TestEnvironment.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

TEST(RtpReceiverTest, FramesFromThePortReachThePinAsYuy2AndTheCountersAreKept)
{
    // Must exist before the source is started, as the line checked below is written while the port
    // is opened.
    test_env::DebugLines debug;
    const unsigned port = test_env::FreeUdpPort();
    rtp_test::RtpPlayback playback;
    ASSERT_EQ(playback.Start(rtp_test::RtpPlayback::Settings(port, "IYUV(I420)", 16, 8)), S_OK);
    const std::string opened = debug.All();
    // 33,554,432 bytes are 32 MiB. The size granted is left out of the comparison because it
    // depends on the system.
    EXPECT_NE(opened.find("RTP port " + std::to_string(port) + ": receive buffer asked 33554432 bytes, granted "),
              std::string::npos)
        << opened;

    rtp_test::Sender sender(port);
    Bytes wire(16 * 8 * 3 / 2);
    // The frame has 192 bytes, so every one has a value of its own and any misplaced byte shows.
    for (std::size_t i = 0; i < wire.size(); ++i)
        wire[i] = static_cast<std::uint8_t>(i);
    const std::vector<rtp_test::Packet> packets = rtp_test::Packetize(wire, 16, 8, true, 0, 0, 5);
    for (const rtp_test::Packet& p : packets)
        ASSERT_TRUE(sender.Send(p));
    ComPtr<IMediaSample> sample;
    ASSERT_TRUE(playback.NextFrame(sample, 5000));
    // The frame as IYUV planes, converted as a raw IYUV frame is.
    Bytes planes(wire.size());
    const RawFrameLayout layout{RawLayout::IYUV, 16, 8};
    // A row pair of 16 pixels has 8 groups: group 9 is row 1, column 1, with luma at 34, 35, 50
    // and 51. The chroma planes are 8 wide, one sample to a group, so there g is the index itself.
    for (std::size_t g = 0; g < wire.size() / 6; ++g) {
        const std::size_t row = g / 8, col = g % 8;
        planes[2 * row * 16 + 2 * col] = wire[6 * g];
        planes[2 * row * 16 + 2 * col + 1] = wire[6 * g + 1];
        planes[(2 * row + 1) * 16 + 2 * col] = wire[6 * g + 2];
        planes[(2 * row + 1) * 16 + 2 * col + 1] = wire[6 * g + 3];
        planes[layout.UOffset() + g] = wire[6 * g + 4];
        planes[layout.VOffset() + g] = wire[6 * g + 5];
    }
    Bytes expected(layout.Yuy2Size());
    ConvertRawFrameToYUY2(expected.data(), planes.data(), layout);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), data));
    // Without a graph clock the stamps follow the frame count.
    REFERENCE_TIME start = -1, stop = -1;
    ASSERT_EQ(sample->GetTime(&start, &stop), S_OK);
    EXPECT_EQ(start, 0);
    // One frame at 30 a second, in units of 100 ns.
    EXPECT_EQ(stop, 333333);
    sample = nullptr;

    // 0x80 as first byte is a valid RTP version 2, and each 16-bit word reads 0x8080, whose top
    // bit says that another segment header follows, up to the datagram's end.
    ASSERT_TRUE(sender.Send(Bytes(40, 0x80))); // a header with a broken chain of segments
    const SourceStatistics totals = [&] {
        SourceStatistics s;
        // The datagram is received at some later moment, so the counters are polled until it
        // shows, for at most 5 seconds. The last values read are kept either way, and the checks
        // below tell if it never came.
        test_env::PumpUntil([&] { return (s = playback.Statistics()).packetsMalformed == 1; }, 5000);
        return s;
    }();
    EXPECT_EQ(totals.kind, SourceKind::Rtp);
    EXPECT_EQ(totals.framesDelivered, 1u);
    EXPECT_EQ(totals.framesComplete, 1u);
    EXPECT_EQ(totals.packetsMalformed, 1u);
    EXPECT_EQ(totals.packetsLost, 0u);
    // The refused datagram counts as a packet too, hence the one more than the frame needed.
    EXPECT_EQ(totals.packets, packets.size() + 1);

    // Takes out the lines gathered so far, so the searches that follow look at what the teardown
    // writes.
    debug.Take();
    playback.Stop();
    EXPECT_NE(
        debug.All().find("RTP port " + std::to_string(port) + ": " + std::to_string(packets.size() + 1) + " packets, "),
        std::string::npos)
        << debug.All();
    EXPECT_NE(
        debug.All().find(" 0 lost, 0 duplicate, 0 reordered, 1 malformed, 1 frames complete, 0 with concealed lines, "
                         "jitter "),
        std::string::npos)
        << debug.All();
}

// A live source: each frame is stamped with its hand-over on the graph's clock, also across the
// start of the run, which moves the stream time's origin back to 0.
TEST(RtpReceiverTest, FramesAreStampedWithTheirArrivalOnTheGraphClockAcrossTheRunsStart)
{
    test_env::DebugLines quiet;
    const unsigned port = test_env::FreeUdpPort();
    rtp_test::RtpPlayback playback;
    ASSERT_EQ(playback.Start(rtp_test::RtpPlayback::Settings(port, "YUY2", 8, 2)), S_OK);
    ComPtr<IReferenceClock> clock = MakeCom<CSystemClock>();
    // With a clock set, the stamps come from the stream time and no longer from the frame count as
    // in the test above.
    ASSERT_EQ(playback.Source()->SetSyncSource(clock.get()), S_OK);
    rtp_test::Sender sender(port);
    Bytes wire(32);
    for (std::size_t i = 0; i < wire.size(); ++i)
        wire[i] = static_cast<std::uint8_t>(i + 1);
    // Eight groups at four to a packet make two packets a frame, so the second frame has to begin
    // at sequence number 2. Its time stamp of 3000 is a thirtieth of a second at 90 kHz.
    const auto sendFrame = [&](std::uint16_t sequence, std::uint32_t timestamp) {
        for (const rtp_test::Packet& p : rtp_test::Packetize(wire, 8, 2, false, sequence, timestamp, 4))
            ASSERT_TRUE(sender.Send(p));
    };
    const auto stampOfNext = [&](REFERENCE_TIME& start, REFERENCE_TIME& now) {
        ComPtr<IMediaSample> sample;
        ASSERT_TRUE(playback.NextFrame(sample, 5000));
        // Read after the sample was taken, so now can't be earlier than the stamp if both are on
        // the same clock; the difference is the age of the frame.
        ASSERT_EQ(playback.Source()->StreamTime(&now), S_OK);
        REFERENCE_TIME stop = 0;
        ASSERT_EQ(sample->GetTime(&start, &stop), S_OK);
        EXPECT_EQ(stop - start, 333333);
    };
    // Before the run the stream time is the clock's own.
    sendFrame(0, 0);
    REFERENCE_TIME start = 0, now = 0;
    stampOfNext(start, now);
    EXPECT_LE(now - start, 500'000) << "stamped 50 ms or more before it was taken";
    EXPECT_GE(now - start, 0);
    // The run starts now: stream time 0. The next frame goes at once, stamped near 0.
    REFERENCE_TIME origin = 0;
    ASSERT_EQ(clock->GetTime(&origin), S_OK);
    // Passing the clock's present time as the start makes the stream time begin at 0 at this
    // moment.
    ASSERT_EQ(playback.Source()->Run(origin), S_OK);
    sendFrame(2, 3000);
    stampOfNext(start, now);
    EXPECT_GE(start, 0);
    EXPECT_LE(now - start, 500'000);
    playback.Source()->Stop();
}

TEST(RtpReceiverTest, APortInUseIsNamedAndTheSourceIsNotMade)
{
    std::vector<QString> boxes;
    // Keeps the text of each box and answers OK, so the test can check that exactly one was shown.
    message_box::ScopedHandler handler([&](const QString&, const QString& text, unsigned) {
        boxes.push_back(text);
        return IDOK;
    });
    const unsigned port = test_env::FreeUdpPort();
    CUdpRecvSocket holder;
    // Takes the port first and holds it to the end of the test, so the source below cannot bind
    // it.
    ASSERT_TRUE(holder.Init(port, 100));
    rtp_test::RtpPlayback playback;
    EXPECT_EQ(playback.Start(rtp_test::RtpPlayback::Settings(port, "YUY2", 16, 8)), E_OUTOFMEMORY);
    ASSERT_EQ(boxes.size(), 1u);
    // Only the beginning is compared, as the error number that follows comes from the system.
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("The socket for port %1 was not created; error ").arg(port)));
}

TEST(SourceStatisticsTest, AFileCountsItsFramesAndLoopsAndAPortItsDatagrams)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three.raw"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Three frames of 8 x 2 pixels at 2 bytes each, 96 bytes in all.
        file.write(QByteArray(3 * 8 * 2 * 2, 'x'));
    }
    RawVideoSettings settings;
    settings.fileName = path;
    settings.fourCC = QStringLiteral("YUY2");
    settings.width = 8;
    settings.height = 2;
    settings.fps = 15;
    HRESULT hr = E_FAIL;
    ComPtr<CPushSource> source = MakeCom<CPushSource>(settings, &hr);
    ASSERT_EQ(hr, S_OK);
    ComPtr<CMemAllocator> allocator = MakeCom<CMemAllocator>();
    ALLOCATOR_PROPERTIES request{1, 32, 1, 0}, actual{};
    ASSERT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    // Seven reads of a file with three frames go 0, 1, 2, 0, 1, 2, 0: it starts over twice.
    for (int i = 0; i < 7; ++i) {
        ComPtr<IMediaSample> sample;
        ASSERT_EQ(allocator->GetBuffer(sample.put(), nullptr, nullptr, 0), S_OK);
        ASSERT_EQ(source->Pin()->FillBuffer(sample.get()), S_OK);
    }
    allocator->Decommit();
    ComPtr<ISourceStatistics> statistics;
    ASSERT_EQ(source->QueryInterface(ISourceStatistics::kIid, reinterpret_cast<void**>(statistics.put())), S_OK);
    SourceStatistics totals;
    ASSERT_EQ(statistics->GetStatistics(&totals), S_OK);
    EXPECT_EQ(totals.kind, SourceKind::File);
    EXPECT_EQ(totals.framesDelivered, 7u);
    EXPECT_EQ(totals.framesRead, 7u);
    EXPECT_EQ(totals.loops, 2u);
    EXPECT_EQ(statistics->GetStatistics(nullptr), E_POINTER);

    const unsigned port = test_env::FreeUdpPort();
    RawVideoSettings udp = settings;
    // The same settings now name a port instead of a file, which makes a source of plain datagrams
    // without RTP headers.
    udp.fileName = QStringLiteral("udp:%1").arg(port);
    udp.port = static_cast<int>(port);
    ComPtr<CPushSource> receiver = MakeCom<CPushSource>(udp, &hr);
    ASSERT_EQ(hr, S_OK);
    rtp_test::Sender sender(port);
    ASSERT_TRUE(sender.Send(Bytes(32, 1)));
    // A frame is 32 bytes, so this datagram is no whole one and counts as malformed. It is still
    // among the 3 packets and the 32 + 10 + 32 = 74 bytes.
    ASSERT_TRUE(sender.Send(Bytes(10, 1)));
    ASSERT_TRUE(sender.Send(Bytes(32, 1)));
    ComPtr<ISourceStatistics> udpStatistics;
    ASSERT_EQ(receiver->QueryInterface(ISourceStatistics::kIid, reinterpret_cast<void**>(udpStatistics.put())), S_OK);
    SourceStatistics udpTotals;
    // Waits for the third datagram, since the checks on bytes and malformed ones hold only when
    // all have been received.
    EXPECT_TRUE(test_env::PumpUntil(
        [&] { return SUCCEEDED(udpStatistics->GetStatistics(&udpTotals)) && udpTotals.packets == 3; }, 5000));
    EXPECT_EQ(udpTotals.kind, SourceKind::Datagram);
    EXPECT_EQ(udpTotals.bytes, 74u);
    EXPECT_EQ(udpTotals.packetsMalformed, 1u);
}
} // namespace

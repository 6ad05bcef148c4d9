// The simulator's RTP mode under a flood of random datagrams on loopback: the event loop keeps
// answering, nothing malformed reaches a frame, and a good frame sent afterwards arrives whole.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <random>
#include <thread>

#include "platform/base/DebugOutput.h"
#include "platform/framework/MessageBox.h"
#include "tests/simulator/RtpTestPackets.h"
#include "tests/simulator/RtpTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {
TEST(RtpFlood, RandomDatagramsLeaveTheEventLoopAnsweringAndTheNextFrameWhole)
{
    debug_output::ScopedCapture quiet{[](const std::string&) {}};
    message_box::ScopedHandler boxes{[](const QString&, const QString&, unsigned) { return IDOK; }};
    const unsigned port = test_env::FreeUdpPort();
    rtp_test::RtpPlayback playback;
    ASSERT_EQ(playback.Start(rtp_test::RtpPlayback::Settings(port, "YUY2", 64, 32)), S_OK);

    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread flood([&] {
        rtp_test::Sender sender(port);
        std::mt19937 random(24);
        std::vector<std::uint8_t> datagram;
        while (!stop.load()) {
            datagram.resize(random() % 1500);
            for (std::uint8_t& byte : datagram)
                byte = static_cast<std::uint8_t>(random());
            // Half of them look like version-2 RTP from one sender, so they reach the segments.
            if (random() % 2 && datagram.size() >= 12) {
                datagram[0] = 0x80;
                datagram[8] = datagram[9] = datagram[10] = 0;
                datagram[11] = 0x77;
            }
            if (sender.Send(datagram))
                ++sent;
        }
    });
    // The event loop's ticks, every 10 ms, for two seconds of flood: the longest gap between two.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    ticks.start(10);
    test_env::PumpUntil([&] { return clock.elapsed() > 2000; }, 3000);
    ticks.stop();
    stop.store(true);
    flood.join();
    EXPECT_LT(longest, 200) << "the event loop stalled";
    EXPECT_GT(sent.load(), 1000);
    const SourceStatistics flooded = playback.Statistics();
    EXPECT_GT(flooded.packetsMalformed, 0u);

    // Whatever the flood left half-built, a whole frame from a sender sent afterwards is shown as
    // it was sent, once the flood's sender has been silent for a second.
    std::vector<std::uint8_t> wire(64 * 32 * 2);
    for (std::size_t i = 0; i < wire.size(); ++i)
        wire[i] = static_cast<std::uint8_t>(i * 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // the flood's sender falls silent
    rtp_test::Sender sender(port);
    for (int attempt = 0; attempt < 2; ++attempt)
        for (const rtp_test::Packet& p : rtp_test::Packetize(
                 wire, 64, 32, false, static_cast<std::uint16_t>(100 * attempt), 90000u * (attempt + 1), 40))
            ASSERT_TRUE(sender.Send(p));
    std::vector<std::uint8_t> expected(wire.size());
    for (std::size_t i = 0; i < wire.size(); i += 2) {
        expected[i] = wire[i + 1];
        expected[i + 1] = wire[i];
    }
    bool whole = false;
    for (int i = 0; i < 3 && !whole; ++i) {
        ComPtr<IMediaSample> sample;
        if (!playback.NextFrame(sample, 2000))
            break;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        whole = std::equal(expected.begin(), expected.end(), data);
    }
    EXPECT_TRUE(whole);
}
} // namespace

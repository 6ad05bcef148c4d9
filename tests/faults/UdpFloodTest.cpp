// The simulator's UDP mode under floods on loopback: whole frames, too-long and short datagrams
// sent as fast as the socket takes them while the worker copies frames out.
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/base/DebugOutput.h"
#include "platform/framework/MessageBox.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/MemAllocator.h"
#include "simulator/PushSource.h"

namespace {
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kFrameBytes = kWidth * kHeight; // Y800
constexpr LONG kSampleBytes = kFrameBytes * 2;

class UdpFlood : public ::testing::Test {
protected:
    void SetUp() override
    {
        RawVideoSettings s;
        s.port = static_cast<int>(test_env::FreeUdpPort());
        s.fileName = QStringLiteral("udp:%1").arg(s.port);
        s.fourCC = QStringLiteral("Y800");
        s.width = kWidth;
        s.height = kHeight;
        s.fps = 30;
        HRESULT hr = E_FAIL;
        m_source = MakeCom<CPushSource>(s, &hr);
        ASSERT_EQ(hr, S_OK);
        ALLOCATOR_PROPERTIES request{1, kSampleBytes, 1, 0};
        ALLOCATOR_PROPERTIES actual{};
        ASSERT_EQ(m_allocator->SetProperties(&request, &actual), S_OK);
        ASSERT_EQ(m_allocator->Commit(), S_OK);
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        m_to.sin_family = AF_INET;
        m_to.sin_port = htons(static_cast<std::uint16_t>(s.port));
        m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    void TearDown() override
    {
        StopWorker();
        m_allocator->Decommit();
        ::close(m_fd);
    }

    void Send(std::size_t length, std::uint8_t value)
    {
        m_datagram.assign(length, value);
        ::sendto(m_fd, m_datagram.data(), m_datagram.size(), 0, reinterpret_cast<const sockaddr*>(&m_to), sizeof m_to);
    }
    // The worker copies frames until stopped, counting those whose luma is not all one value.
    void StartWorker()
    {
        m_worker = std::thread([this] {
            while (!m_stop.load()) {
                ComPtr<IMediaSample> sample;
                if (m_allocator->GetBuffer(sample.put(), nullptr, nullptr, 0) != S_OK ||
                    m_source->Pin()->FillBuffer(sample.get()) != S_OK) {
                    ++m_torn;
                    return;
                }
                BYTE* data = nullptr;
                sample->GetPointer(&data);
                for (LONG i = 2; i < kSampleBytes; i += 2)
                    if (data[i] != data[0]) {
                        ++m_torn;
                        break;
                    }
                m_lastLuma.store(data[0]);
                ++m_copies;
            }
        });
    }
    void StopWorker()
    {
        m_stop.store(true);
        if (m_worker.joinable())
            m_worker.join();
    }
    // Sends a whole frame of luma every 20 ms (a flood may have filled the socket's queue, which
    // then drops it) and lets the receiver work until the worker sees it, or 5 s pass.
    bool SendUntilSeen(int luma)
    {
        QElapsedTimer timer;
        timer.start();
        qint64 sent = -20;
        while (m_lastLuma.load() != luma && timer.elapsed() < 5000) {
            if (timer.elapsed() - sent >= 20) {
                Send(kFrameBytes, static_cast<std::uint8_t>(luma));
                sent = timer.elapsed();
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        return m_lastLuma.load() == luma;
    }

    ComPtr<CPushSource> m_source;
    ComPtr<CMemAllocator> m_allocator = MakeCom<CMemAllocator>();
    int m_fd = -1;
    sockaddr_in m_to{};
    std::vector<std::uint8_t> m_datagram;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_torn{0};
    std::atomic<int> m_copies{0};
    std::atomic<int> m_lastLuma{-1};
    debug_output::ScopedCapture m_quiet{[](const std::string&) {}};
    message_box::ScopedHandler m_boxes{[](const QString&, const QString&, unsigned) { return IDOK; }};
};

TEST_F(UdpFlood, WholeAndTooLongFramesNeverShowTornWhileCopied)
{
    StartWorker();
    for (int i = 0; i < 3000; ++i) {
        // Every third one is longer than a frame: its first frame's worth of bytes is kept.
        Send(i % 3 == 2 ? kFrameBytes + 1000 : kFrameBytes, static_cast<std::uint8_t>(1 + i % 200));
        if (i % 8 == 0)
            QCoreApplication::processEvents();
    }
    EXPECT_TRUE(SendUntilSeen(250));
    StopWorker();
    EXPECT_EQ(m_torn.load(), 0);
    EXPECT_GT(m_copies.load(), 0);
}

TEST_F(UdpFlood, MalformedDatagramsLeaveTheReceiverAliveForTheNextWholeFrame)
{
    StartWorker();
    ASSERT_TRUE(SendUntilSeen(7));
    // Short pieces of every length class and oversized ones at the datagram limit.
    const std::size_t lengths[] = {1, 2, 3, kFrameBytes / 2, kFrameBytes - 1, 65507, 40000};
    for (int round = 0; round < 300; ++round) {
        for (const std::size_t length : lengths)
            Send(length, static_cast<std::uint8_t>(round));
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(SendUntilSeen(99));
    StopWorker();
    EXPECT_TRUE(m_source->Pin()->IsUdpMode());
}
} // namespace

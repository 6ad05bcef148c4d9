// The UDP frame receiver on loopback: the buffer per datagram, cut and empty datagrams, a busy port,
// the name cache, and copies on another thread never seeing a half-received frame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/base/DebugOutput.h"
#include "platform/framework/MessageBox.h"
#include "simulator/UdpRecvSocket.h"

namespace {
// Counts name look-ups; the receiver's own look-up runs underneath.
class CountingReceiver : public CUdpRecvSocket {
public:
    int lookUps = 0;
    unsigned Port() const
    {
        QString address;
        unsigned port = 0;
        GetSockName(address, port);
        return port;
    }

protected:
    bool LookUpHost(const sockaddr_in& from, socklen_t length, std::string& host) override
    {
        ++lookUps;
        return CUdpRecvSocket::LookUpHost(from, length, host);
    }
};

// A sender bound to its own loopback port, so the receiver's debug line can be predicted.
class Sender {
public:
    Sender()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        socklen_t size = sizeof local;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &size);
        port = ntohs(local.sin_port);
    }
    ~Sender() { ::close(m_fd); }
    void Send(unsigned to, const std::vector<std::uint8_t>& bytes) const
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(to));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    unsigned port = 0;

private:
    int m_fd = -1;
};

std::string LoopbackName()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char host[1025] = {};
    getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host, nullptr, 0, 0);
    return host;
}

class UdpRecvSocketTest : public ::testing::Test {
protected:
    // Runs the event loop until count debug lines have come or two seconds have passed.
    bool PumpUntilLines(std::size_t count)
    {
        QElapsedTimer timer;
        timer.start();
        while (Lines().size() < count && timer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return Lines().size() >= count;
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard guard(m_lock);
        return m_lines;
    }
    std::vector<std::uint8_t> Frame(const CUdpRecvSocket& socket)
    {
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(socket.BufferLength()));
        socket.CopyFrame(frame.data());
        return frame;
    }

    std::mutex m_lock;
    std::condition_variable m_lineCame;
    std::vector<std::string> m_lines;
    debug_output::ScopedCapture m_capture{[this](const std::string& line) {
        {
            std::lock_guard guard(m_lock);
            m_lines.push_back(line);
        }
        m_lineCame.notify_all();
    }};
    std::vector<QString> m_messages;
    message_box::ScopedHandler m_boxes{[this](const QString&, const QString& text, unsigned) {
        m_messages.push_back(text);
        return IDOK;
    }};
};

TEST_F(UdpRecvSocketTest, TheBufferIsZeroUntilAWholeFrameReplacesIt)
{
    CountingReceiver receiver;
    ASSERT_TRUE(receiver.Init(0, 38016));
    EXPECT_EQ(receiver.BufferLength(), 38016);
    EXPECT_EQ(Frame(receiver), std::vector<std::uint8_t>(38016, 0));
    Sender sender;
    sender.Send(receiver.Port(), std::vector<std::uint8_t>(38016, 0xAB));
    ASSERT_TRUE(PumpUntilLines(1));
    EXPECT_EQ(Frame(receiver), std::vector<std::uint8_t>(38016, 0xAB));
    EXPECT_EQ(Lines()[0], "38016 bytes data from " + LoopbackName() + ":" + std::to_string(sender.port) + "\n");
}

TEST_F(UdpRecvSocketTest, AShortDatagramReplacesOnlyItsFirstBytesAndTheLaterOfTwoWins)
{
    CountingReceiver receiver;
    ASSERT_TRUE(receiver.Init(0, 1000));
    Sender sender;
    sender.Send(receiver.Port(), std::vector<std::uint8_t>(1000, 1));
    sender.Send(receiver.Port(), std::vector<std::uint8_t>(1000, 2));
    ASSERT_TRUE(PumpUntilLines(2));
    EXPECT_EQ(Frame(receiver), std::vector<std::uint8_t>(1000, 2));
    sender.Send(receiver.Port(), std::vector<std::uint8_t>(100, 9));
    ASSERT_TRUE(PumpUntilLines(3));
    std::vector<std::uint8_t> expected(1000, 2);
    std::fill(expected.begin(), expected.begin() + 100, 9);
    EXPECT_EQ(Frame(receiver), expected);
    EXPECT_EQ(Lines()[2].rfind("100 bytes data from ", 0), 0u);
    EXPECT_EQ(receiver.lookUps, 1); // one sender address: looked up once
}

TEST_F(UdpRecvSocketTest, ATooLongDatagramKeepsTheFirstBytesReportsAnErrorAndReceptionGoesOn)
{
    CountingReceiver receiver;
    ASSERT_TRUE(receiver.Init(0, 32));
    Sender sender;
    std::vector<std::uint8_t> longer(50);
    for (std::size_t i = 0; i < longer.size(); ++i)
        longer[i] = static_cast<std::uint8_t>(i);
    sender.Send(receiver.Port(), longer);
    ASSERT_TRUE(PumpUntilLines(1));
    EXPECT_EQ(Lines()[0], "CUdpRecvSocket::OnReceive() Error occurred\n");
    EXPECT_EQ(Frame(receiver), std::vector<std::uint8_t>(longer.begin(), longer.begin() + 32));
    sender.Send(receiver.Port(), std::vector<std::uint8_t>(32, 7));
    ASSERT_TRUE(PumpUntilLines(2));
    EXPECT_EQ(Frame(receiver), std::vector<std::uint8_t>(32, 7));
    EXPECT_TRUE(receiver.IsOpen());
}

TEST_F(UdpRecvSocketTest, AnEmptyDatagramClosesTheReceiverForGood)
{
    CountingReceiver receiver;
    ASSERT_TRUE(receiver.Init(0, 16));
    const unsigned port = receiver.Port();
    Sender sender;
    sender.Send(port, std::vector<std::uint8_t>(16, 5));
    ASSERT_TRUE(PumpUntilLines(1));
    sender.Send(port, {});
    QElapsedTimer timer;
    timer.start();
    while (receiver.IsOpen() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_FALSE(receiver.IsOpen());
    sender.Send(port, std::vector<std::uint8_t>(16, 6));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Frame(receiver), std::vector<std::uint8_t>(16, 5)); // the last frame stays
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(UdpRecvSocketTest, APortInUseIsReportedWithThePortAndTheErrorNumber)
{
    CountingReceiver first;
    ASSERT_TRUE(first.Init(0, 16));
    CountingReceiver second;
    EXPECT_FALSE(second.Init(first.Port(), 16));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], QStringLiteral("The socket for port %1 was not created; error %2").arg(first.Port()).arg(EADDRINUSE));
    EXPECT_EQ(second.BufferLength(), 0);
}

TEST_F(UdpRecvSocketTest, ACopyOnAnotherThreadNeverSeesAHalfReceivedFrame)
{
    constexpr int kFrames = 120;
    constexpr std::size_t kSize = 65000;
    CountingReceiver receiver;
    ASSERT_TRUE(receiver.Init(0, static_cast<int>(kSize)));
    const unsigned port = receiver.Port();
    std::atomic<bool> done{false};
    std::atomic<int> copies{0};
    std::atomic<int> torn{0};
    std::thread copier([&] {
        std::vector<std::uint8_t> frame(kSize);
        while (!done.load()) {
            receiver.CopyFrame(frame.data());
            if (std::count(frame.begin(), frame.end(), frame[0]) != static_cast<long>(kSize))
                ++torn;
            ++copies;
        }
    });
    // Each frame waits for the receiver's line before the next goes, so none is dropped.
    std::thread sending([&] {
        Sender sender;
        for (int value = 1; value <= kFrames; ++value) {
            std::unique_lock lock(m_lock);
            while (m_lines.size() < static_cast<std::size_t>(value)) {
                lock.unlock();
                sender.Send(port, std::vector<std::uint8_t>(kSize, static_cast<std::uint8_t>(value)));
                lock.lock();
                m_lineCame.wait_for(lock, std::chrono::milliseconds(500),
                                    [&] { return m_lines.size() >= static_cast<std::size_t>(value); });
            }
        }
    });
    QElapsedTimer timer;
    timer.start();
    while (Lines().size() < static_cast<std::size_t>(kFrames) && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    sending.join();
    done = true;
    copier.join();
    EXPECT_GE(Lines().size(), static_cast<std::size_t>(kFrames));
    EXPECT_EQ(Frame(receiver), std::vector<std::uint8_t>(kSize, kFrames));
    EXPECT_GT(copies.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}
} // namespace

// The UDP frame receiver on loopback: the buffer per datagram, cut and empty datagrams, a busy port,
// the name cache, and copies on another thread never seeing a half-received frame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

#include "simulator/UdpRecvSocket.h"
#include "tests/fakes/MessageBoxRecorder.h"
#include "tests/support/DebugLines.h"
#include "tests/support/TestEnvironment.h"

namespace {
// Counts name look-ups per address; the system's own look-up answers them.
class CountingReceiver : public CUdpRecvSocket {
public:
    // The lock is needed because look-ups can run on a different thread from the test that reads
    // the counts.
    struct Counts {
        std::mutex lock;
        std::map<std::uint32_t, int> byAddress; // host byte order
        // operator[] adds a missing address with 0, so a sender that was never looked up gives 0;
        // this is also why the method is not const.
        int Of(std::uint32_t address)
        {
            std::lock_guard guard(lock);
            return byAddress[address];
        }
    };

    // systemNames: the system's name service answers; otherwise a made-up name at once.
    explicit CountingReceiver(bool systemNames = true, std::shared_ptr<Counts> counts = std::make_shared<Counts>())
        : CUdpRecvSocket([counts, systemNames](const sockaddr_in& from, std::string& host) {
              {
                  // The lock covers only the counting, so a slow system look-up does not hold up
                  // Of. The count goes up before the answer is there, so it also includes look-ups
                  // that fail.
                  std::lock_guard guard(counts->lock);
                  ++counts->byAddress[ntohl(from.sin_addr.s_addr)];
              }
              if (systemNames)
                  return SenderNameCache::SystemResolver()(from, host);
              host = "sender";
              return true;
          }),
          lookUps(std::move(counts))
    {
    }
    unsigned Port() const
    {
        QString address;
        unsigned port = 0;
        GetSockName(address, port);
        return port;
    }

    // The base class is built first, with a lambda that copies the pointer; only then is counts
    // moved in here. The lambda's own share keeps the counts alive for the base class, which is
    // destroyed after this member.
    std::shared_ptr<Counts> lookUps;
};

// A sender bound to its own port on a loopback address, so the receiver's debug line can be
// predicted.
class Sender {
public:
    // from is in host byte order, so callers can do arithmetic on it: INADDR_LOOPBACK + 1 is
    // 127.0.0.2.
    explicit Sender(std::uint32_t from = INADDR_LOOPBACK)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        // The port stays 0, so bind picks a free one, and getsockname afterwards writes it back
        // into local.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(from);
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
    // With flags 0 getnameinfo gives the numeric address when there is no name, so the result then
    // equals the numeric form in the debug line.
    getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host, nullptr, 0, 0);
    return host;
}

// The debug lines are the signal the tests wait on: a received datagram, even one that was cut,
// gives one line, so a test sends, waits for the line count and then looks at the buffer. Each
// test gets a new fixture, so the count starts from nothing. Receivers are local to the test
// bodies and are gone before the recorders here.
class UdpRecvSocketTest : public ::testing::Test {
protected:
    // Runs the event loop until count debug lines have come or two seconds have passed.
    bool PumpUntilLines(std::size_t count)
    {
        return test_env::PumpUntil([&] { return Lines().size() >= count; }, 2000);
    }
    std::vector<std::string> Lines() const { return m_debug.Lines(); }
    std::vector<std::uint8_t> Frame(const CUdpRecvSocket& socket)
    {
        // CopyFrame gets only a pointer and no size, so the destination must have BufferLength()
        // bytes.
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(socket.BufferLength()));
        socket.CopyFrame(frame.data());
        return frame;
    }

    test_env::DebugLines m_debug;
    MessageBoxRecorder m_boxes;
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
    // The name is not known yet: the numeric address stands in for it.
    EXPECT_EQ(Lines()[0], "38016 bytes data from 127.0.0.1:" + std::to_string(sender.port) + "\n");
    // Once the look-up came back, the next line names the sender.
    const std::string named = "38016 bytes data from " + LoopbackName() + ":" + std::to_string(sender.port) + "\n";
    QElapsedTimer timer;
    timer.start();
    for (std::size_t sent = 1; timer.elapsed() < 5000 && Lines().back() != named; ++sent) {
        sender.Send(receiver.Port(), std::vector<std::uint8_t>(38016, 0xAB));
        ASSERT_TRUE(PumpUntilLines(sent + 1));
    }
    EXPECT_EQ(Lines().back(), named);
}

TEST_F(UdpRecvSocketTest, AShortDatagramReplacesOnlyItsFirstBytesAndTheLaterOfTwoWins)
{
    CountingReceiver receiver;
    ASSERT_TRUE(receiver.Init(0, 1000));
    Sender sender;
    // Both datagrams are sent before the event loop runs again, so the second is already on its
    // way when the first is handled.
    sender.Send(receiver.Port(), std::vector<std::uint8_t>(1000, 1));
    sender.Send(receiver.Port(), std::vector<std::uint8_t>(1000, 2));
    ASSERT_TRUE(PumpUntilLines(2));
    EXPECT_EQ(Frame(receiver), std::vector<std::uint8_t>(1000, 2));
    sender.Send(receiver.Port(), std::vector<std::uint8_t>(100, 9));
    ASSERT_TRUE(PumpUntilLines(3));
    // Bytes 0 to 99 become 9, while bytes 100 to 999 keep the 2 of the frame before.
    std::vector<std::uint8_t> expected(1000, 2);
    std::fill(expected.begin(), expected.begin() + 100, 9);
    EXPECT_EQ(Frame(receiver), expected);
    EXPECT_EQ(Lines()[2].rfind("100 bytes data from ", 0), 0u);
}

TEST_F(UdpRecvSocketTest, ATooLongDatagramKeepsTheFirstBytesReportsAnErrorAndReceptionGoesOn)
{
    CountingReceiver receiver;
    ASSERT_TRUE(receiver.Init(0, 32));
    Sender sender;
    // The bytes count up from 0 to 49, so the check shows that exactly 0 to 31 were kept and not
    // some other part.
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
    // Read now, because the port is still needed after the receiver has closed.
    const unsigned port = receiver.Port();
    Sender sender;
    sender.Send(port, std::vector<std::uint8_t>(16, 5));
    ASSERT_TRUE(PumpUntilLines(1));
    sender.Send(port, {});
    // The empty datagram writes no line, so the wait is for the closed state.
    test_env::PumpUntil([&] { return !receiver.IsOpen(); }, 2000);
    ASSERT_FALSE(receiver.IsOpen());
    sender.Send(port, std::vector<std::uint8_t>(16, 6));
    // Nothing is expected to happen, so there is no line to wait for; the event loop gets up to 50
    // ms in which a wrongly received datagram would show.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Frame(receiver), std::vector<std::uint8_t>(16, 5)); // the last frame stays
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(UdpRecvSocketTest, APortInUseIsReportedWithThePortAndTheErrorNumber)
{
    CountingReceiver first;
    ASSERT_TRUE(first.Init(0, 16));
    CountingReceiver second;
    // The first receiver still holds the port, so this one cannot bind and the system reports
    // EADDRINUSE.
    EXPECT_FALSE(second.Init(first.Port(), 16));
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_boxes.Texts()[0],
              QStringLiteral("The socket for port %1 was not created; error %2").arg(first.Port()).arg(EADDRINUSE));
    // The 16 bytes asked for are not kept after a failed Init.
    EXPECT_EQ(second.BufferLength(), 0);
}

// A name service that says nothing until released (or for three seconds, as a silent one
// gives up), then names 127.0.0.N "peer-N.example".
struct SilentNameService {
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    int calls = 0;

    // The lambda holds a share of the service, so a look-up still running when the test ends does
    // not use a dead object.
    static SenderNameCache::Resolver Resolver(std::shared_ptr<SilentNameService> service)
    {
        return [service](const sockaddr_in& from, std::string& host) {
            std::unique_lock guard(service->lock);
            ++service->calls;
            service->changed.notify_all();
            // Waiting gives up the lock, so Release and further look-ups can get in. The predicate
            // ignores spurious wake-ups and lets look-ups made after Release pass at once.
            service->changed.wait_for(guard, std::chrono::seconds(3), [&] { return service->released; });
            host = "peer-" + std::to_string(ntohl(from.sin_addr.s_addr) & 0xFF) + ".example";
            return true;
        };
    }
    void Release()
    {
        std::lock_guard guard(lock);
        // Set under the lock, so the change cannot fall between a waiter's check of the flag and
        // its going to sleep, where it would be missed.
        released = true;
        changed.notify_all();
    }
};

TEST_F(UdpRecvSocketTest, SendersShowByNumberWhileTheirNamesAreLookedUpAndTheUiThreadNeverWaits)
{
    auto service = std::make_shared<SilentNameService>();
    CUdpRecvSocket receiver(SilentNameService::Resolver(service));
    ASSERT_TRUE(receiver.Init(0, 64));
    QString ignored;
    unsigned port = 0;
    receiver.GetSockName(ignored, port);
    std::vector<std::unique_ptr<Sender>> from;
    for (std::uint32_t n = 1; n <= 3; ++n)
        from.push_back(std::make_unique<Sender>(INADDR_LOOPBACK - 1 + n)); // 127.0.0.1 to 127.0.0.3

    // Datagrams from every sender while the name service is silent; a timer beside them notes
    // the longest the UI thread took to answer.
    QElapsedTimer sinceProbe;
    qint64 longestGap = 0;
    QTimer probe;
    // The timer fires only while the event loop runs, so restart() returns how long the UI thread
    // was away. A look-up made on that thread would block it for up to three seconds, far over the
    // 200 ms limit below.
    QObject::connect(&probe, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceProbe.restart()); });
    sinceProbe.start();
    probe.start(10);
    // The three senders take turns, ten datagrams each. All 30 have to be through before the
    // service's three seconds are over, since names could appear in the lines after that.
    for (std::size_t i = 0; i < 30; ++i) {
        from[i % 3]->Send(port, std::vector<std::uint8_t>(64, 1));
        ASSERT_TRUE(PumpUntilLines(i + 1));
    }
    // Adds the stretch since the last tick, which no further tick would measure.
    longestGap = std::max(longestGap, sinceProbe.elapsed());
    probe.stop();
    EXPECT_LT(longestGap, 200) << "the UI thread did not answer for " << longestGap << " ms";
    for (std::size_t i = 0; i < 30; ++i)
        EXPECT_EQ(Lines()[i], "64 bytes data from 127.0.0." + std::to_string(i % 3 + 1) + ":" +
                                  std::to_string(from[i % 3]->port) + "\n");

    // Once the names come back, the lines give them.
    service->Release();
    std::set<std::string> named;
    QElapsedTimer timer;
    timer.start();
    // i goes on from 30 because line i + 1 is awaited and 30 lines are already there. A sender's
    // named line is the same each time, so the set reaches 3 only when each sender has shown its
    // name.
    for (std::size_t i = 30; named.size() < 3 && timer.elapsed() < 5000; ++i) {
        from[i % 3]->Send(port, std::vector<std::uint8_t>(64, 1));
        ASSERT_TRUE(PumpUntilLines(i + 1));
        const std::string line = Lines().back();
        if (line.find(".example:") != std::string::npos)
            named.insert(line);
    }
    EXPECT_EQ(named,
              (std::set<std::string>{"64 bytes data from peer-1.example:" + std::to_string(from[0]->port) + "\n",
                                     "64 bytes data from peer-2.example:" + std::to_string(from[1]->port) + "\n",
                                     "64 bytes data from peer-3.example:" + std::to_string(from[2]->port) + "\n"}));
    std::lock_guard guard(service->lock);
    EXPECT_EQ(service->calls, 3); // one look-up a sender, however many datagrams it sent
}

TEST_F(UdpRecvSocketTest, TheNameCacheForgetsTheLeastRecentlySeenSenderFirst)
{
    // 256 senders fill the cache; the first is seen again, so a 257th sender pushes the second
    // out, not the first.
    CountingReceiver receiver(false);
    ASSERT_TRUE(receiver.Init(0, 16));
    const std::uint32_t first = INADDR_LOOPBACK + 0x100; // 127.0.1.0 on
    std::size_t lines = 0;
    auto sendFrom = [&](std::uint32_t address) {
        // The sender is a temporary with a new port on each call, so the counts below hold only if
        // names are kept by address and not by port.
        Sender(address).Send(receiver.Port(), std::vector<std::uint8_t>(16, 3));
        ASSERT_TRUE(PumpUntilLines(++lines));
    };
    // Each sender's look-up is let finish before the next comes, so none waits in the queue.
    auto lookedUp = [&](std::uint32_t address) {
        test_env::PumpUntil([&] { return receiver.lookUps->Of(address) != 0; }, 2000);
        // Gives 0 if no look-up started within two seconds, which then fails the caller's
        // comparison with 1.
        return receiver.lookUps->Of(address);
    };
    for (std::uint32_t n = 0; n < SenderNameCache::kDefaultCapacity; ++n) {
        sendFrom(first + n);
        ASSERT_EQ(lookedUp(first + n), 1);
    }
    // This makes first the most recently seen, so first + 1 is now the oldest.
    sendFrom(first);
    // One address more than the cache holds; with 256 places this is 127.0.2.1.
    sendFrom(first + SenderNameCache::kDefaultCapacity);
    ASSERT_EQ(lookedUp(first + SenderNameCache::kDefaultCapacity), 1);
    // first goes before first + 1, because looking up first + 1 again pushes out another entry. By
    // the time that look-up has been counted, a wrong second one for first has had time to show as
    // well.
    sendFrom(first);
    sendFrom(first + 1);
    test_env::PumpUntil([&] { return receiver.lookUps->Of(first + 1) >= 2; }, 2000);
    EXPECT_EQ(receiver.lookUps->Of(first), 1) << "the most recently seen sender was forgotten";
    EXPECT_EQ(receiver.lookUps->Of(first + 1), 2) << "the least recently seen sender was kept";
}

TEST_F(UdpRecvSocketTest, ACopyOnAnotherThreadNeverSeesAHalfReceivedFrame)
{
    constexpr int kFrames = 120;
    // Close to the largest datagram but below 65507, so a frame still travels in one piece and its
    // copy takes as long as possible.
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
            // A frame holds one value throughout, and so does the zeroed buffer before the first
            // one. A copy in which some byte differs from the first is therefore a mix of two
            // frames.
            if (std::count(frame.begin(), frame.end(), frame[0]) != static_cast<long>(kSize))
                ++torn;
            ++copies;
        }
    });
    // Each frame waits for the receiver's line before the next goes, so none is dropped.
    std::thread sending([&] {
        Sender sender;
        for (int value = 1; value <= kFrames; ++value) {
            // Sends the same value again if no line came within 500 ms. This thread has no event
            // loop, so it waits on the recorder while the main thread pumps and receives.
            do
                sender.Send(port, std::vector<std::uint8_t>(kSize, static_cast<std::uint8_t>(value)));
            while (!m_debug.WaitForCount(static_cast<std::size_t>(value), std::chrono::milliseconds(500)));
        }
    });
    test_env::PumpUntil([&] { return Lines().size() >= static_cast<std::size_t>(kFrames); }, 10000);
    // The sender is joined before done is set, so the copier keeps copying for as long as frames
    // can arrive.
    sending.join();
    done = true;
    copier.join();
    // At least, not exactly, since a datagram sent again can add a line.
    EXPECT_GE(Lines().size(), static_cast<std::size_t>(kFrames));
    EXPECT_EQ(Frame(receiver), std::vector<std::uint8_t>(kSize, kFrames));
    // Without a single copy, torn would be 0 and prove nothing.
    EXPECT_GT(copies.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}
} // namespace

// CAsyncSocket: binding, notifications on the UI thread, one datagram each, cut datagrams, Close.
#include <gtest/gtest.h>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/framework/AsyncSocket.h"
#include "tests/support/TestEnvironment.h"

namespace {
// Sends real UDP datagrams over loopback to a socket whose receive handler records what it got, on
// which thread and with which error. The tests create the socket on port 0, ask which port the
// system gave it, send to that port from a plain system socket and then pump the event loop, since
// the notifications are delivered from there. The record keeps the whole zero-filled buffer and
// not just the received bytes, so a datagram shorter than the capacity reads back as a terminated
// string, while one that fills the buffer needs an explicit length.
class Receiver : public CAsyncSocket {
public:
    struct Got {
        int n;
        int error;
        std::vector<char> bytes;
    };
    int capacity = 16;
    std::vector<Got> received;
    std::thread::id thread;

protected:
    void OnReceive(int) override
    {
        thread = std::this_thread::get_id();
        std::vector<char> buffer(static_cast<std::size_t>(capacity), '\0');
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const int n = ReceiveFromHelper(buffer.data(), capacity, reinterpret_cast<sockaddr*>(&from), &length);
        // The braces evaluate from left to right, so the error is read before copying the buffer
        // can disturb it.
        received.push_back({n, GetLastError(), buffer});
    }
};

// A failed ASSERT leaves only this function; the calling test goes on and runs into its own
// timeout.
void Send(unsigned port, const std::string& payload)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(payload.size()));
    ::close(fd);
}

// Call it after Create. The wildcard address means that datagrams sent to loopback arrive too.
unsigned BoundPort(const CAsyncSocket& socket)
{
    QString address;
    unsigned port = 0;
    EXPECT_TRUE(socket.GetSockName(address, port));
    EXPECT_EQ(address, QStringLiteral("0.0.0.0"));
    return port;
}

TEST(AsyncSocketTest, EachDatagramGivesOneNotificationOnTheUiThread)
{
    Receiver socket;
    ASSERT_TRUE(socket.Create(0, SOCK_DGRAM, FD_READ));
    const unsigned port = BoundPort(socket);
    // Both datagrams are waiting before the loop runs, so a notification that drained the socket
    // or merged them would show up here.
    Send(port, "first");
    Send(port, "second");
    ASSERT_TRUE(test_env::PumpUntil([&] { return socket.received.size() >= 2; }, 2000));
    EXPECT_EQ(socket.thread, std::this_thread::get_id());
    EXPECT_EQ(socket.received[0].n, 5);
    EXPECT_EQ(std::string(socket.received[0].bytes.data()), "first");
    EXPECT_EQ(socket.received[1].n, 6);
    EXPECT_EQ(std::string(socket.received[1].bytes.data()), "second");
}

// A handler that runs a nested event loop (a message box) is not entered again from it; the
// datagram that came meanwhile is notified once the handler has returned.
TEST(AsyncSocketTest, AHandlerRunningAnEventLoopIsNotEnteredAgain)
{
    // Counts how many OnReceive calls are on the stack at once; deepest would reach 2 if the
    // nested loop entered the handler again.
    class NestingReceiver : public Receiver {
    public:
        unsigned port = 0;
        int depth = 0;
        int deepest = 0;

    protected:
        void OnReceive(int code) override
        {
            ++depth;
            deepest = std::max(deepest, depth);
            Receiver::OnReceive(code);
            // The base handler has already stored the datagram, so this is true for the first one
            // only and the nesting does not repeat.
            if (received.size() == 1) {
                Send(port, "second");
                // The condition is never met, so the loop runs for the full 200 ms, time enough
                // for the second datagram to arrive while the handler is still active.
                test_env::PumpUntil([] { return false; }, 200);
            }
            --depth;
        }
    };
    NestingReceiver socket;
    ASSERT_TRUE(socket.Create(0, SOCK_DGRAM, FD_READ));
    // Has to be set before the first datagram is handled, because the handler sends to this port.
    socket.port = BoundPort(socket);
    Send(socket.port, "first");
    ASSERT_TRUE(test_env::PumpUntil([&] { return socket.received.size() >= 2; }, 2000));
    EXPECT_EQ(socket.deepest, 1);
    EXPECT_EQ(std::string(socket.received[1].bytes.data()), "second");
    // The notifier works on after the handler that rested it.
    Send(socket.port, "third");
    ASSERT_TRUE(test_env::PumpUntil([&] { return socket.received.size() >= 3; }, 2000));
    EXPECT_EQ(std::string(socket.received[2].bytes.data()), "third");
}

TEST(AsyncSocketTest, ADatagramLongerThanTheBufferFailsWithItsFirstBytesKept)
{
    Receiver socket;
    socket.capacity = 4;
    ASSERT_TRUE(socket.Create(0, SOCK_DGRAM, FD_READ));
    Send(BoundPort(socket), "abcdefgh");
    ASSERT_TRUE(test_env::PumpUntil([&] { return !socket.received.empty(); }, 2000));
    // Eight bytes meet a buffer of four: the call reports an error instead of a count, yet the
    // buffer holds the first four bytes.
    EXPECT_EQ(socket.received[0].n, SOCKET_ERROR);
    EXPECT_EQ(socket.received[0].error, WSAEMSGSIZE);
    EXPECT_EQ(std::string(socket.received[0].bytes.data(), 4), "abcd");
}

TEST(AsyncSocketTest, APortInUseIsRefusedWithTheSystemError)
{
    CAsyncSocket first;
    ASSERT_TRUE(first.Create(0, SOCK_DGRAM, FD_READ));
    CAsyncSocket second;
    EXPECT_FALSE(second.Create(BoundPort(first), SOCK_DGRAM, FD_READ));
    // Read straight after the failed Create, before another socket call can replace the error.
    EXPECT_EQ(CAsyncSocket::GetLastError(), EADDRINUSE);
    EXPECT_FALSE(second.IsOpen());
    // Above 65535, the highest port. Cut to 16 bits it would become 4464 and might bind without
    // complaint.
    EXPECT_FALSE(second.Create(70000, SOCK_DGRAM, FD_READ));
}

TEST(AsyncSocketTest, NothingIsNotifiedOrReceivedAfterClose)
{
    Receiver socket;
    ASSERT_TRUE(socket.Create(0, SOCK_DGRAM, FD_READ));
    // Asked for while the socket is open, so that the same port can be bound again at the end.
    const unsigned port = BoundPort(socket);
    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
    char byte = 0;
    EXPECT_EQ(socket.ReceiveFromHelper(&byte, 1, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), EBADF);
    // The port is free again.
    CAsyncSocket again;
    EXPECT_TRUE(again.Create(port, SOCK_DGRAM, FD_READ));
}
} // namespace

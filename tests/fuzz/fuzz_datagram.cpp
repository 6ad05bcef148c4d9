// Fuzzes the UDP receiver with datagrams of any length and content sent on loopback: each one
// received must replace the start of the frame buffer, the rest staying as it was.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/DebugOutput.h"
#include "simulator/UdpRecvSocket.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
class Receiver : public CUdpRecvSocket {
public:
    // Names are not looked up: the fuzzer must not wait on a resolver.
    Receiver()
        : CUdpRecvSocket([](const sockaddr_in&, std::string& host) {
              host = "sender";
              return true;
          })
    {
    }
    using CUdpRecvSocket::OnReceive;
    unsigned Port() const
    {
        QString address;
        unsigned port = 0;
        GetSockName(address, port);
        return port;
    }
};

int g_sender = -1;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::Start();
    g_sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    return g_sender < 0 ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_support::Reader in(data, size);
    const int frameSize = 1 + in.Word() % 2048;
    Receiver receiver;
    if (!receiver.Init(0, frameSize))
        std::abort();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(receiver.Port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    std::vector<std::uint8_t> expected(static_cast<std::size_t>(frameSize), 0);
    std::vector<std::uint8_t> copied(expected.size());
    int received = -1;
    debug_output::ScopedCapture lines([&](const std::string& line) {
        if (std::sscanf(line.c_str(), "%d bytes data from", &received) != 1)
            received = -2;
    });
    for (int datagrams = 0; in.Left() > 0 && datagrams < 64; ++datagrams) {
        const std::size_t length = std::min<std::size_t>(in.Word() % 3000, in.Left());
        const std::uint8_t* bytes = in.Rest();
        in.Skip(length);
        if (::sendto(g_sender, bytes, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) !=
            static_cast<ssize_t>(length))
            continue;
        received = -1;
        receiver.OnReceive(0);
        if (length == 0)
            break; // an empty datagram closes the receiver for good
        if (received == -1)
            break; // not delivered at once: a later receive would take it, so stop here
        // A datagram longer than the frame keeps its first bytes and is reported as an error.
        if (length > expected.size() ? received != -2 : received != static_cast<int>(length))
            std::abort();
        std::copy_n(bytes, std::min(length, expected.size()), expected.begin());
        receiver.CopyFrame(copied.data());
        if (copied != expected)
            std::abort();
    }
    return 0;
}

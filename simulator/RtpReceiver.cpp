// The RTP receiving thread: poll, recvmmsg batches straight into fixed buffers, then assembly.
#include "simulator/RtpReceiver.h"

#include <QString>
#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/base/DebugOutput.h"
#include "platform/framework/MessageBox.h"

namespace {
constexpr int kBatch = 64;
// Larger than any datagram of an MTU up to jumbo frames; a longer one is cut and refused.
constexpr std::size_t kDatagramBytes = 9216;
// How long a short batch waits for the rest of a burst: well under a millisecond of delay.
constexpr timespec kGather{0, 200'000};

std::uint32_t NinetyKiloHertzNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ticks = static_cast<std::uint64_t>(now.tv_sec) * 90'000u +
                       static_cast<std::uint64_t>(now.tv_nsec) / 11'112u;
    return static_cast<std::uint32_t>(ticks);
}

// The buffers of one batch, made once for the thread's life.
struct Batch {
    std::array<std::array<std::uint8_t, kDatagramBytes>, kBatch> data;
    std::array<iovec, kBatch> vectors;
    std::array<mmsghdr, kBatch> headers;
};
} // namespace

RtpReceiver::~RtpReceiver()
{
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stopEvent, &one, sizeof one);
        m_thread.join();
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        m_frames.PublishTotals();
        const RtpTotals t = m_frames.Totals();
        char line[400];
        std::snprintf(line, sizeof line,
                      "RTP port %u: %" PRIu64 " packets, %" PRIu64 " bytes, %" PRIu64 " lost, %" PRIu64
                      " duplicate, %" PRIu64 " reordered, %" PRIu64 " malformed, %" PRIu64 " frames complete, %" PRIu64
                      " with concealed lines, jitter %.3f ms\n",
                      m_port, t.packets, t.bytes, t.lost, t.duplicate, t.reordered, t.malformed, t.framesComplete,
                      t.framesConcealed, t.jitterMs);
        OutputDebugString(std::string_view(line));
    }
    if (m_stopEvent >= 0)
        ::close(m_stopEvent);
}

bool RtpReceiver::Start(unsigned port, const RawFrameLayout& layout, int payloadType, std::uint32_t multicastGroup)
{
    if (!m_frames.Init(layout))
        return false;
    m_frames.SetPayloadType(payloadType);
    m_port = port;
    m_stopEvent = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int error = 0;
    if (m_socket < 0 || m_stopEvent < 0) {
        error = errno;
    } else {
        const int size = kReceiveBufferRequest;
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            error = errno;
        } else if (multicastGroup != 0) {
            ip_mreq request{};
            request.imr_multiaddr.s_addr = multicastGroup;
            request.imr_interface.s_addr = htonl(INADDR_ANY);
            if (::setsockopt(m_socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0)
                error = errno;
        }
    }
    if (error != 0) {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
        AfxMessageBox(QStringLiteral("The socket for port %1 was not created; error %2").arg(port).arg(error), MB_OK);
        return false;
    }
    ReportBuffer(layout.FrameSize());
    m_thread = std::thread([this] { Receive(); });
    return true;
}

void RtpReceiver::ReportBuffer(std::size_t frameBytes)
{
    socklen_t length = sizeof m_granted;
    ::getsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &m_granted, &length);
    // A sender may put a whole frame on the wire at once; the kernel counts about twice the
    // payload for its own bookkeeping, so room for two frames needs four frames' worth.
    const std::size_t needed = 4 * frameBytes;
    char line[400];
    if (static_cast<std::size_t>(m_granted) < needed && m_granted < kReceiveBufferRequest)
        std::snprintf(line, sizeof line,
                      "RTP port %u: receive buffer asked %d bytes, granted %d, below the %zu this stream needs; raise "
                      "the limit with: sysctl -w net.core.rmem_max=%d\n",
                      m_port, kReceiveBufferRequest, m_granted, needed, kReceiveBufferRequest);
    else
        std::snprintf(line, sizeof line, "RTP port %u: receive buffer asked %d bytes, granted %d\n", m_port,
                      kReceiveBufferRequest, m_granted);
    OutputDebugString(std::string_view(line));
}

void RtpReceiver::Receive()
{
    auto batch = std::make_unique<Batch>();
    for (int i = 0; i < kBatch; ++i) {
        batch->vectors[static_cast<std::size_t>(i)] = {batch->data[static_cast<std::size_t>(i)].data(), kDatagramBytes};
        batch->headers[static_cast<std::size_t>(i)] = {};
        batch->headers[static_cast<std::size_t>(i)].msg_hdr.msg_iov = &batch->vectors[static_cast<std::size_t>(i)];
        batch->headers[static_cast<std::size_t>(i)].msg_hdr.msg_iovlen = 1;
    }
    std::array<pollfd, 2> fds{{{m_socket, POLLIN, 0}, {m_stopEvent, POLLIN, 0}}};
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
        for (;;) {
            const int n = ::recvmmsg(m_socket, batch->headers.data(), kBatch, MSG_DONTWAIT, nullptr);
            if (n <= 0)
                break;
            const std::uint32_t arrival = NinetyKiloHertzNow();
            for (int i = 0; i < n; ++i) {
                const mmsghdr& header = batch->headers[static_cast<std::size_t>(i)];
                const std::uint8_t* data = batch->data[static_cast<std::size_t>(i)].data();
                if ((header.msg_hdr.msg_flags & MSG_TRUNC) != 0)
                    m_frames.OnPacket(data, 0, arrival); // cut: refused as malformed
                else
                    m_frames.OnPacket(data, header.msg_len, arrival);
            }
            m_frames.PublishTotals();
            // A sender puts packets on the wire one at a time: waiting a moment for more to
            // queue makes whole batches of a burst instead of a wake-up for every packet.
            if (n < kBatch)
                ::nanosleep(&kGather, nullptr);
        }
    }
}

// vidmo-udpsend: sends a raw video file's frames to a UDP port on this machine, one datagram per frame.
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "simulator/RawFrameLayout.h"
#include "tools/ToolArguments.h"

namespace {
using tool_arguments::ParseOptions;
using tool_arguments::ToolOptions;

const char kUsage[] = "usage: vidmo-udpsend [--fourcc YV12|IYUV|Y800|YUY2] [--size WxH] [--head H] [--fps N] "
                      "[--loop] --port P FILE\n";
// The largest payload of an IPv4 UDP datagram.
constexpr std::size_t kMaxDatagram = 65507;

// The deadline is absolute, so a sleep cut short by a signal restarts with the same argument and
// doesn't run longer. clock_nanosleep returns its error number directly rather than through errno,
// and a deadline already past returns at once.
void SleepUntil(const timespec& when)
{
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {}
}

// Keeps tv_nsec below one second, as clock_nanosleep requires. Both addends are under 1000000000,
// so one carry is enough: 950000000 + 66666666 gives 1016666666, which becomes one more second and
// 16666666 ns.
void Advance(timespec& t, long long nanoseconds)
{
    t.tv_nsec += static_cast<long>(nanoseconds % 1000000000LL);
    t.tv_sec += static_cast<time_t>(nanoseconds / 1000000000LL);
    if (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
}

// Sends the file's frames at the rate asked, from the start again with --loop; the exit status.
int SendFrames(int fd, std::FILE* file, std::size_t frameSize, const ToolOptions& options)
{
    // Only ever this machine.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(options.port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    std::vector<std::uint8_t> frame(frameSize);
    // ParseOptions holds fps to 1 to 1000, so the divisor is never zero; the default 15 gives
    // 66666666 ns.
    const long long period = 1000000000LL / options.fps;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    long long sent = 0;
    for (;;) {
        // Each pass starts just after the header. The seek also clears the end-of-file state the
        // previous pass left, so --loop can read again.
        if (std::fseek(file, static_cast<long>(options.head), SEEK_SET) != 0) {
            std::fprintf(stderr, "vidmo-udpsend: cannot seek in %s\n", options.file);
            return 1;
        }
        long long framesThisPass = 0;
        // A partial frame at the end of the file reads short and ends the pass unsent.
        while (std::fread(frame.data(), 1, frameSize, file) == frameSize) {
            SleepUntil(next);
            // A refused send still counts as sent, so pacing goes on while nothing listens on the
            // port.
            if (::sendto(fd, frame.data(), frameSize, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0 &&
                errno != ECONNREFUSED) {
                std::fprintf(stderr, "vidmo-udpsend: send failed: %s\n", std::strerror(errno));
                return 1;
            }
            ++sent;
            ++framesThisPass;
            // Steps from the previous deadline, not from the current time, so small delays don't
            // add up; after a long stall, overdue frames go out without waiting until the schedule
            // is caught up.
            Advance(next, period);
        }
        // A pass without a whole frame ends even --loop, which would otherwise spin forever
        // without sleeping.
        if (!options.loop || framesThisPass == 0)
            break;
    }
    if (sent == 0) {
        std::fprintf(stderr, "vidmo-udpsend: %s holds no whole frame after its %lld-byte header\n", options.file,
                     options.head);
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    ToolOptions options;
    const tool_arguments::AcceptedOptions accepted{.fps = true, .port = true, .loop = true, .maxHead = 1LL << 40};
    if (const auto exit = ParseOptions(argc, argv, "vidmo-udpsend", kUsage, accepted, options))
        return *exit;
    // --port accepts only 1 to 65535, so 0 can only mean it wasn't given.
    if (!options.file || options.port == 0) {
        std::fprintf(stderr, "vidmo-udpsend: %s\n%s", !options.file ? "no input file" : "no --port given", kUsage);
        return 2;
    }
    const std::size_t frameSize = RawFrameLayout{options.layout, options.width, options.height}.FrameSize();
    // Checked before the file and socket are opened, so this exit has nothing to release.
    if (frameSize > kMaxDatagram) {
        std::fprintf(stderr,
                     "vidmo-udpsend: a %dx%d frame is %zu bytes, more than the %zu bytes one UDP datagram can carry\n",
                     options.width, options.height, frameSize, kMaxDatagram);
        return 1;
    }
    std::FILE* file = std::fopen(options.file, "rb");
    if (!file) {
        std::fprintf(stderr, "vidmo-udpsend: cannot read %s: %s\n", options.file, std::strerror(errno));
        return 1;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::fprintf(stderr, "vidmo-udpsend: no socket: %s\n", std::strerror(errno));
        std::fclose(file);
        return 1;
    }
    // SendFrames leaves both handles open on all its returns; they are closed here whatever the
    // status.
    const int status = SendFrames(fd, file, frameSize, options);
    ::close(fd);
    std::fclose(file);
    return status;
}

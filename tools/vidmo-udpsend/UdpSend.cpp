// vidmo-udpsend: sends a raw video file's frames to a UDP port on this machine, one datagram a frame.
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "simulator/RawFrameLayout.h"
#include "tools/ToolArguments.h"

namespace {
using tool_arguments::ParseFourCC;
using tool_arguments::ParseInt;
using tool_arguments::ParseSize;
using tool_arguments::TakeValue;

// Parses the command line, then reads fixed-size frames from a file and sends each as a UDP
// datagram to the loopback address at a steady rate. The arguments settle the frame size, which
// must fit one datagram before the file or socket is opened. Pacing rests on one absolute
// monotonic deadline that Advance moves on after each send and SleepUntil waits for. Exit status 2
// means bad usage, 1 a failure at run time.
const char kUsage[] = "usage: vidmo-udpsend [--fourcc YV12|IYUV|Y800|YUY2] [--size WxH] [--head H] [--fps N] "
                      "[--loop] --port P FILE\n";
// The largest payload of an IPv4 UDP datagram.
constexpr std::size_t kMaxDatagram = 65507;

// The deadline is absolute, so a wait cut short by a signal resumes without growing longer. A
// deadline already past returns at once, which lets a late sender catch up.
void SleepUntil(const timespec& when)
{
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}

// Expects a non-negative step and a normalized time. Both nanosecond parts are then below one
// second, so a single carry is enough: 950000000 + 66666666 gives 1016666666, stored as 16666666
// with one second added.
void Advance(timespec& t, long long nanoseconds)
{
    t.tv_nsec += static_cast<long>(nanoseconds % 1000000000LL);
    t.tv_sec += static_cast<time_t>(nanoseconds / 1000000000LL);
    if (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
}
} // namespace

int main(int argc, char** argv)
{
    RawLayout layout = RawLayout::YV12;
    int width = 176;
    int height = 144;
    long long head = 0;
    long long fps = 15;
    long long port = 0;
    bool loop = false;
    const char* input = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string_view v;
        bool ok = true;
        if (arg == "--fourcc") {
            ok = TakeValue(argc, argv, i, v) && ParseFourCC(v, layout);
        } else if (arg == "--size") {
            ok = TakeValue(argc, argv, i, v) && ParseSize(v, width, height);
        } else if (arg == "--head") {
            ok = TakeValue(argc, argv, i, v) && ParseInt(v, 0, 1LL << 40, head);
        } else if (arg == "--fps") {
            ok = TakeValue(argc, argv, i, v) && ParseInt(v, 1, 1000, fps);
        } else if (arg == "--port") {
            ok = TakeValue(argc, argv, i, v) && ParseInt(v, 1, 65535, port);
        } else if (arg == "--loop") {
            loop = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            // The first bare word becomes the input; a second one, an empty argument or an unknown
            // option falls through to the error.
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && !input) {
            input = argv[i];
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "vidmo-udpsend: bad argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    // Zero can stand for a missing port because the range passed for --port starts at 1.
    if (!input || port == 0) {
        std::fprintf(stderr, "vidmo-udpsend: %s\n%s", !input ? "no input file" : "no --port given", kUsage);
        return 2;
    }
    const RawFrameLayout frameLayout{layout, width, height};
    const std::size_t frameSize = frameLayout.FrameSize();
    if (frameSize > kMaxDatagram) {
        std::fprintf(stderr,
                     "vidmo-udpsend: a %dx%d frame is %zu bytes, more than the %zu bytes one UDP datagram can carry\n",
                     width, height, frameSize, kMaxDatagram);
        return 1;
    }
    std::FILE* file = std::fopen(input, "rb");
    if (!file) {
        std::fprintf(stderr, "vidmo-udpsend: cannot read %s: %s\n", input, std::strerror(errno));
        return 1;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::fprintf(stderr, "vidmo-udpsend: no socket: %s\n", std::strerror(errno));
        std::fclose(file);
        return 1;
    }
    // Only ever this machine.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    std::vector<std::uint8_t> frame(frameSize);
    // Integer division drops the remainder: 15 fps gives 66666666 ns, so 15 frames take 10 ns less
    // than a second.
    const long long period = 1000000000LL / fps;
    timespec next{};
    // Starting the deadline at the current time sends the first frame without a wait. It is not
    // reset between passes, so looping keeps the same rhythm.
    clock_gettime(CLOCK_MONOTONIC, &next);
    long long sent = 0;
    int status = 0;
    for (;;) {
        // Each pass starts again just after the header.
        if (std::fseek(file, static_cast<long>(head), SEEK_SET) != 0) {
            std::fprintf(stderr, "vidmo-udpsend: cannot seek in %s\n", input);
            status = 1;
            break;
        }
        long long framesThisPass = 0;
        // A short read ends the pass, so a partial frame at the end of the file is not sent.
        while (std::fread(frame.data(), 1, frameSize, file) == frameSize) {
            SleepUntil(next);
            // A refused connection does not stop the run, and that frame still counts as sent.
            if (::sendto(fd, frame.data(), frameSize, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0 &&
                errno != ECONNREFUSED) {
                std::fprintf(stderr, "vidmo-udpsend: send failed: %s\n", std::strerror(errno));
                status = 1;
                break;
            }
            ++sent;
            ++framesThisPass;
            Advance(next, period);
        }
        // A pass without frames ends even a --loop run, which would otherwise spin forever on a
        // file too short for one frame.
        if (status != 0 || !loop || framesThisPass == 0)
            break;
    }
    // Seeking past the end of a file succeeds, so a header size beyond the file's length is
    // reported here and not as a seek error.
    if (status == 0 && sent == 0) {
        std::fprintf(stderr, "vidmo-udpsend: %s holds no whole frame after its %lld-byte header\n", input, head);
        status = 1;
    }
    ::close(fd);
    std::fclose(file);
    return status;
}

// Fuzzes RTP raw-video packets into the frame assembler: whatever the packets hold, segments stay
// inside their datagram, nothing is written outside the frames, and the counters add up.
#include <cstdlib>
#include <vector>

#include "simulator/RtpFrameAssembler.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_support::Reader in(data, size);
    const std::uint8_t shape = in.Byte();
    static constexpr RawLayout kLayouts[] = {RawLayout::YUY2, RawLayout::IYUV, RawLayout::YV12};
    const RawFrameLayout layout{kLayouts[shape % 3], 2 + 2 * (in.Byte() % 32), 2 + 2 * (in.Byte() % 32)};
    RtpFrameAssembler frames;
    if (!frames.Init(layout))
        std::abort();
    frames.SetPayloadType(shape & 0x80 ? 96 : -1);
    std::uint64_t fed = 0;
    std::uint32_t arrival = 0;
    std::vector<std::uint8_t> packet;
    while (in.Left() > 0) {
        const std::size_t length = std::min<std::size_t>(in.Word() % 1600, in.Left());
        // Each packet in a buffer of its own size, so a read past it is caught.
        packet.assign(in.Rest(), in.Rest() + length);
        in.Skip(length);
        RtpPacket parsed;
        if (parsed.Parse(packet.data(), packet.size())) {
            for (int i = 0; i < parsed.segmentCount; ++i) {
                const RtpSegment& s = parsed.segments[static_cast<std::size_t>(i)];
                if (s.pixels < packet.data() || s.pixels + s.length > packet.data() + packet.size())
                    std::abort();
            }
        }
        arrival += in.Byte() * 100u;
        frames.OnPacket(packet.data(), packet.size(), arrival);
        ++fed;
        if (const std::uint8_t* frame = frames.TakeNewest()) {
            volatile std::uint8_t sink = frame[layout.FrameSize() - 1]; // the whole frame is readable
            (void)sink;
        }
    }
    frames.PublishTotals();
    const RtpTotals totals = frames.Totals();
    if (totals.packets != fed || totals.framesConcealed > totals.framesComplete ||
        totals.malformed + totals.duplicate > totals.packets || !(totals.jitterMs >= 0.0))
        std::abort();
    return 0;
}

// RFC 4175 frame assembly: placement of 4:2:2 and 4:2:0 groups, frame ends, concealment of lost
// lines by the frame before, refusal of malformed segments, and the counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "simulator/RtpFrameAssembler.h"
#include "tests/simulator/RtpTestPackets.h"

namespace {
using Bytes = std::vector<std::uint8_t>;
using rtp_test::Packet;

// A wire frame whose every byte tells its place and the frame it belongs to.
Bytes WireFrame(int width, int height, bool is420, int frame)
{
    // A 4:2:2 group is 4 bytes for 2 pixels and a 4:2:0 group 6 bytes for a 2 x 2 block, so a
    // pixel takes 2 or 1.5 bytes. For 10 x 6 that makes 120 or 90 bytes.
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * (is420 ? 3 : 4) / 2;
    Bytes wire(size);
    // Seven is odd, so the values repeat only after 256 bytes. Two frames that follow each other
    // differ by 31 at every index, so a byte left over from the frame before always shows.
    for (std::size_t i = 0; i < size; ++i)
        wire[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(frame) * 31 + 1);
    return wire;
}

// The frame the assembler must hold for a wire frame: YUY2 rows, or the planes of IYUV / YV12.
Bytes Expected(const Bytes& wire, const RawFrameLayout& layout)
{
    Bytes out(layout.FrameSize());
    const auto w = static_cast<std::size_t>(layout.width);
    if (layout.layout == RawLayout::YUY2) {
        // The wire sends Cb, Y, Cr, Y and YUY2 stores Y, Cb, Y, Cr, so the bytes of each pair swap
        // places while the groups stay in order.
        for (std::size_t g = 0; g < wire.size() / 4; ++g) {
            out[4 * g] = wire[4 * g + 1];
            out[4 * g + 1] = wire[4 * g];
            out[4 * g + 2] = wire[4 * g + 3];
            out[4 * g + 3] = wire[4 * g + 2];
        }
        return out;
    }
    // Here a row is a pair of picture lines. At width 8 there are 4 groups to a row: group 5 is
    // row 1, column 1, and its luma goes to bytes 18, 19, 26 and 27.
    const std::size_t groupsPerRow = w / 2;
    for (std::size_t g = 0; g < wire.size() / 6; ++g) {
        const std::size_t row = g / groupsPerRow, col = g % groupsPerRow;
        const std::uint8_t* p = &wire[6 * g];
        out[2 * row * w + 2 * col] = p[0];
        out[2 * row * w + 2 * col + 1] = p[1];
        out[(2 * row + 1) * w + 2 * col] = p[2];
        out[(2 * row + 1) * w + 2 * col + 1] = p[3];
        // One chroma sample of each kind serves the whole 2 x 2 block. The order of the two planes
        // comes from the layout's offsets alone, so the same code serves IYUV and YV12.
        out[layout.UOffset() + row * groupsPerRow + col] = p[4];
        out[layout.VOffset() + row * groupsPerRow + col] = p[5];
    }
    return out;
}

// The picture the assembler must start from before any frame has come: luma 16 and chroma 128. In
// YUY2 the luma bytes are the even ones, in the planar layouts they are the first width x height
// bytes.
Bytes Black(const RawFrameLayout& layout)
{
    Bytes out(layout.FrameSize(), 128);
    if (layout.layout == RawLayout::YUY2) {
        for (std::size_t i = 0; i < out.size(); i += 2)
            out[i] = 16;
    } else {
        std::fill_n(out.begin(), layout.width * layout.height, 16);
    }
    return out;
}

// Couples an assembler with the layout it was given, so that Take knows how many bytes to copy. A
// refused layout is reported from the constructor as a test failure, but the test runs on.
class Assembler {
public:
    explicit Assembler(RawFrameLayout frameLayout) : layout(frameLayout) { EXPECT_TRUE(frames.Init(frameLayout)); }
    void Feed(const Packet& packet, std::uint32_t arrival = 0)
    {
        frames.OnPacket(packet.data(), packet.size(), arrival);
    }
    void Feed(const std::vector<Packet>& packets)
    {
        for (const Packet& p : packets)
            Feed(p);
    }
    // The newest complete frame, or empty.
    Bytes Take()
    {
        // The frame is copied at once, so the bytes a test compares do not depend on what the
        // assembler does with its buffer when later packets come. Null, meaning no new complete
        // frame, becomes an empty vector.
        const std::uint8_t* frame = frames.TakeNewest();
        return frame ? Bytes(frame, frame + layout.FrameSize()) : Bytes();
    }
    // Publishes before reading, so the counters returned take in the packets fed up to this call.
    RtpTotals Totals()
    {
        frames.PublishTotals();
        return frames.Totals();
    }

    RawFrameLayout layout;
    RtpFrameAssembler frames;
};

bool Is420(RawLayout layout) { return layout != RawLayout::YUY2; }

class AssemblerLayoutTest : public ::testing::TestWithParam<RawLayout> {};

TEST_P(AssemblerLayoutTest, AFrameInAnyOrderIsPlacedExactlyAndCompletesAtItsMarker)
{
    // A row of 10 pixels has five groups and a packet takes three, so packets and rows do not
    // divide evenly.
    const RawFrameLayout layout{GetParam(), 10, 6};
    Assembler a(layout);
    const Bytes wire = WireFrame(10, 6, Is420(GetParam()), 0);
    std::vector<Packet> packets = rtp_test::Packetize(wire, 10, 6, Is420(GetParam()), 100, 9000, 3);
    ASSERT_GE(packets.size(), 4u);
    // All but the marker packet arrive backwards.
    std::reverse(packets.begin(), packets.end() - 1);
    // The first packet fed is the one just before the marker, and each later one has a lower
    // sequence number, down to 100. These must count as reordered and not as lost once all have
    // come.
    a.Feed(std::vector<Packet>(packets.begin(), packets.end() - 1));
    EXPECT_TRUE(a.Take().empty()) << "complete before its marker";
    a.Feed(packets.back());
    EXPECT_EQ(a.Take(), Expected(wire, layout));
    // Taking a frame uses it up: a second call without new packets must give nothing.
    EXPECT_TRUE(a.Take().empty()) << "the same frame handed out twice";
    const RtpTotals t = a.Totals();
    EXPECT_EQ(t.framesComplete, 1u);
    EXPECT_EQ(t.framesConcealed, 0u);
    EXPECT_EQ(t.lost, 0u);
    EXPECT_EQ(t.malformed, 0u);
    EXPECT_EQ(t.packets, packets.size());
    EXPECT_GT(t.reordered, 0u);
}

TEST_P(AssemblerLayoutTest, LostPixelsKeepTheFrameBeforeAndTheFirstFrameStartsBlack)
{
    const bool is420 = Is420(GetParam());
    const RawFrameLayout layout{GetParam(), 8, 4};
    Assembler a(layout);
    const Bytes wire0 = WireFrame(8, 4, is420, 0), wire1 = WireFrame(8, 4, is420, 1), wire2 = WireFrame(8, 4, is420, 2);
    // Frame 0 loses its first packet: that part stays black.
    std::vector<Packet> p0 = rtp_test::Packetize(wire0, 8, 4, is420, 0, 0, 2);
    const std::size_t n = p0.size();
    // The stream seen by the assembler begins at sequence number 1, so nothing tells it that a
    // packet 0 was sent. Only the pixels that were not covered show the gap.
    a.Feed(std::vector<Packet>(p0.begin() + 1, p0.end()));
    Bytes shown0 = a.Take();
    Bytes expected0 = Expected(wire0, layout);
    const Bytes black = Black(layout);
    // The lost packet held the first two groups of row 0.
    for (std::size_t i = 0; i < expected0.size(); ++i) {
        const bool inLostPart = is420
                                    ? (i < 4 || (i >= 8 && i < 12) || i == layout.UOffset() ||
                                       i == layout.UOffset() + 1 || i == layout.VOffset() || i == layout.VOffset() + 1)
                                    : i < 8;
        if (inLostPart)
            expected0[i] = black[i];
    }
    EXPECT_EQ(shown0, expected0);

    // Frame 1 loses a packet in the middle: those pixels come from frame 0 as shown.
    std::vector<Packet> p1 = rtp_test::Packetize(wire1, 8, 4, is420, static_cast<std::uint16_t>(n), 3000, 2);
    const std::size_t dropped = p1.size() / 2;
    for (std::size_t i = 0; i < p1.size(); ++i)
        if (i != dropped)
            a.Feed(p1[i]);
    const Bytes shown1 = a.Take();
    const Bytes full1 = Expected(wire1, layout);
    ASSERT_EQ(shown1.size(), full1.size());
    int fromBefore = 0;
    for (std::size_t i = 0; i < shown1.size(); ++i) {
        // Frames 0 and 1 differ at every index, so each concealed byte is caught here and must
        // equal what was shown before. The count after the loop proves that the loss really left
        // such bytes.
        if (shown1[i] != full1[i]) {
            EXPECT_EQ(shown1[i], shown0[i]) << "byte " << i << " is neither frame 1 nor the frame before";
            ++fromBefore;
        }
    }
    EXPECT_GT(fromBefore, 0);

    // Frame 2 arrives whole: no trace of the losses.
    a.Feed(rtp_test::Packetize(wire2, 8, 4, is420, static_cast<std::uint16_t>(n + p1.size()), 6000, 2));
    EXPECT_EQ(a.Take(), Expected(wire2, layout));
    const RtpTotals t = a.Totals();
    // A frame with concealed lines is still a complete one: all three count here, and frames 0 and
    // 1 count as concealed as well.
    EXPECT_EQ(t.framesComplete, 3u);
    EXPECT_EQ(t.framesConcealed, 2u);
    EXPECT_EQ(t.lost, 1u) << "the first packet of the stream cannot be known lost; the middle one is";
}

INSTANTIATE_TEST_SUITE_P(Layouts, AssemblerLayoutTest,
                         ::testing::Values(RawLayout::YUY2, RawLayout::IYUV, RawLayout::YV12));

TEST(RtpFrameAssemblerTest, AFrameWhoseMarkerIsLostCompletesWithTheNextTimeStamp)
{
    const RawFrameLayout layout{RawLayout::YUY2, 8, 2};
    Assembler a(layout);
    const Bytes wire0 = WireFrame(8, 2, false, 0), wire1 = WireFrame(8, 2, false, 1);
    std::vector<Packet> p0 = rtp_test::Packetize(wire0, 8, 2, false, 10, 1000, 4);
    // Sequence number 12 follows 10 and 11 of frame 0, so there is no gap; only the new time
    // stamp, 4000 after 1000, can tell that frame 0 is over.
    std::vector<Packet> p1 = rtp_test::Packetize(wire1, 8, 2, false, 12, 4000, 4);
    ASSERT_EQ(p0.size(), 2u);
    // The second packet of frame 0 is whole but loses its marker.
    Packet unmarked = p0[1];
    // The top bit of the second RTP header byte is the marker; the mask clears it and keeps the
    // payload type in the lower seven bits.
    unmarked[1] &= 0x7F;
    a.Feed(p0[0]);
    a.Feed(unmarked);
    EXPECT_TRUE(a.Take().empty());
    // This packet has two effects: it closes frame 0, which can then be taken, and its own pixels
    // must go into frame 1.
    a.Feed(p1[0]);
    EXPECT_EQ(a.Take(), Expected(wire0, layout));
    // A late packet of frame 0 is not placed in frame 1.
    a.Feed(rtp_test::WithSegments(9, 1000, false, {{4, 1, 0}}, {0, 0, 0, 0}));
    a.Feed(p1[1]);
    EXPECT_EQ(a.Take(), Expected(wire1, layout));
    EXPECT_EQ(a.Totals().framesConcealed, 0u);
}

struct BadSegment {
    const char* name;
    // The values are the length in bytes, the line, the offset in pixels and, where given, the
    // flag of the second field.
    rtp_test::SegmentHeader segment;
    // May be less than the length the segment header states, which is how a segment reaching past
    // the datagram is made.
    int bytes; // pixel bytes the packet carries
    RawLayout layout = RawLayout::YUY2;
};

std::string BadSegmentName(const testing::TestParamInfo<BadSegment>& param) { return param.param.name; }

class MalformedSegmentTest : public ::testing::TestWithParam<BadSegment> {};

TEST_P(MalformedSegmentTest, IsDroppedCountedAndNeverWritten)
{
    const BadSegment c = GetParam();
    const RawFrameLayout layout{c.layout, 8, 4};
    Assembler a(layout);
    // A good segment first, so the packet's other contents still count.
    const int good = c.layout == RawLayout::YUY2 ? 4 : 6;
    // 0xEE is neither 16 nor 128, so each byte written differs from the black start and can be
    // counted.
    Bytes payload(static_cast<std::size_t>(good + c.bytes), 0xEE);
    a.Feed(rtp_test::WithSegments(1, 0, true, {{good, 2, 4}, c.segment}, payload));
    const Bytes shown = a.Take();
    ASSERT_FALSE(shown.empty());
    const Bytes black = Black(layout);
    std::size_t written = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
        written += shown[i] != black[i];
    // Four bytes for YUY2 or six for 4:2:0. More would mean that the bad segment was written,
    // fewer that it took the good one down with it.
    EXPECT_EQ(written, static_cast<std::size_t>(good)) << "only the good segment's group is written";
    EXPECT_EQ(a.Totals().malformed, 1u);
}

INSTANTIATE_TEST_SUITE_P(Segments, MalformedSegmentTest,
                         ::testing::Values(BadSegment{"not_whole_groups", {5, 0, 0}, 5},
                                           BadSegment{"line_below_frame", {4, 4, 0}, 4},
                                           BadSegment{"past_the_line_end", {8, 0, 6}, 8},
                                           BadSegment{"odd_offset", {4, 0, 1}, 4},
                                           BadSegment{"second_field", {4, 0, 0, true}, 4},
                                           BadSegment{"bytes_past_the_datagram", {16, 0, 0}, 4},
                                           BadSegment{"odd_line_of_420", {6, 1, 0}, 6, RawLayout::IYUV},
                                           BadSegment{"last_line_pair_of_420", {6, 4, 0}, 6, RawLayout::IYUV}),
                         BadSegmentName);

TEST(RtpFrameAssemblerTest, BrokenHeadersForeignSendersAndOtherPayloadTypesAreRefused)
{
    const RawFrameLayout layout{RawLayout::YUY2, 4, 2};
    Assembler a(layout);
    a.frames.SetPayloadType(96);
    const Packet good = rtp_test::WithSegments(1, 0, false, {{8, 0, 0}}, Bytes(8, 0x50));
    a.Feed(good, 0);
    Packet version1 = good;
    // The top two bits of the first byte hold the RTP version: 0x40 gives 1, where RTP uses 2.
    version1[0] = 0x40;
    Packet otherType = rtp_test::Header(2, 0, false, 97);
    Packet foreign = rtp_test::Header(3, 0, false, 96, 0x9999);
    Packet chainRunsOut = rtp_test::Header(4, 0, false);
    rtp_test::Put16(chainRunsOut, 4);
    rtp_test::Put16(chainRunsOut, 0);
    // A segment header is three 16-bit words: length, line, offset. The top bit of the third is
    // the continuation flag, not part of the offset.
    rtp_test::Put16(chainRunsOut, 0x8000); // says another header follows, but none does
    // The last of the five is only 5 bytes long, less than the fixed RTP header of 12.
    for (const Packet& p : {version1, otherType, foreign, chainRunsOut, Packet(5, 0x80)})
        a.Feed(p, 10);
    // The other payload type and the foreign sender are well-formed packets, yet they are counted
    // as malformed together with the broken ones.
    EXPECT_EQ(a.Totals().malformed, 5u);
    // The first sender's next packet completes its frame untouched by the refused ones.
    a.Feed(rtp_test::WithSegments(2, 0, true, {{8, 1, 0}}, Bytes(8, 0x60)), 20);
    const Bytes shown = a.Take();
    EXPECT_EQ(shown,
              Bytes({0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60}));
    // A second later the first sender has gone quiet: another one is followed.
    Packet newSender = rtp_test::WithSegments(7, 500, true, {{8, 0, 0}}, Bytes(8, 0x70));
    // Bytes 8 to 11 of the RTP header are the sender's SSRC; changing the last one is enough to
    // make it another sender.
    newSender[11] = 0x99;
    // Arrival times are in ticks of the 90 kHz RTP clock, so 90,000 is one second after the first
    // sender's last packet at 20.
    a.Feed(newSender, 20 + 90'000);
    EXPECT_EQ(a.Totals().framesComplete, 2u);
}

TEST(RtpFrameAssemblerTest, SequenceNumbersWrapDuplicatesAreCountedAndJitterFollowsTransit)
{
    // A 2 x 1 frame is one 4-byte group, so each packet with its marker is a whole frame.
    const RawFrameLayout layout{RawLayout::YUY2, 2, 1};
    Assembler a(layout);
    // The six frames take the numbers 65533, 65534, 65535, 0, 1 and 2. The packet sent twice is
    // 65535, the last before the wrap.
    std::uint16_t sequence = 65533;
    for (int frame = 0; frame < 6; ++frame) {
        const Packet p = rtp_test::WithSegments(sequence++, static_cast<std::uint32_t>(frame * 3000), true, {{4, 0, 0}},
                                                Bytes(4, 1));
        // Steady transit: arrival follows the time stamps exactly.
        a.Feed(p, static_cast<std::uint32_t>(frame * 3000 + 100));
        if (frame == 2)
            a.Feed(p, static_cast<std::uint32_t>(frame * 3000 + 100));
    }
    RtpTotals t = a.Totals();
    EXPECT_EQ(t.lost, 0u);
    EXPECT_EQ(t.duplicate, 1u);
    EXPECT_EQ(t.framesComplete, 6u);
    EXPECT_DOUBLE_EQ(t.jitterMs, 0.0);
    // Skipping a number across the wrap is one loss; a frame 9 ms late is jitter.
    ++sequence;
    // The number 3 was skipped and 4 is sent. The extra 810 ticks are 9 ms at 90 kHz, and RTP's
    // jitter estimate moves by a sixteenth of each change in transit: from 0 to 9 / 16 = 0.5625
    // ms.
    a.Feed(rtp_test::WithSegments(sequence++, 6 * 3000, true, {{4, 0, 0}}, Bytes(4, 1)), 6 * 3000 + 100 + 810);
    t = a.Totals();
    EXPECT_EQ(t.lost, 1u);
    EXPECT_NEAR(t.jitterMs, 9.0 / 16.0, 1e-6);
}

TEST(RtpFrameAssemblerTest, RefusesLayoutsWithoutAnRtpSampling)
{
    RtpFrameAssembler frames;
    EXPECT_FALSE(frames.Init({RawLayout::Y800, 8, 8}));
    // Both samplings share chroma between two pixels of a line, so an odd width is refused. An odd
    // height matters only for 4:2:0, which also pairs the lines; YUY2 with 7 lines is accepted.
    EXPECT_FALSE(frames.Init({RawLayout::YUY2, 7, 8}));
    EXPECT_FALSE(frames.Init({RawLayout::IYUV, 8, 7}));
    EXPECT_TRUE(frames.Init({RawLayout::YUY2, 8, 7}));
}
} // namespace

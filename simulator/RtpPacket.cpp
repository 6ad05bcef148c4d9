// Reading the RTP header and the raw-video segment headers of a datagram without copying it.
#include "simulator/RtpPacket.h"

namespace {
// Puts the first byte on top, as network order has it, whatever the host's own order: 0x12 0x34
// gives 0x1234. The bounds are the caller's to check.
std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Read32(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
constexpr std::size_t kFixedHeader = 12;
constexpr std::size_t kSegmentHeader = 6;
} // namespace

bool RtpPacket::Parse(const std::uint8_t* data, std::size_t size)
{
    segmentCount = 0;
    truncatedSegments = 0;
    // Two bytes beyond the fixed header must be there for the extended sequence number, so 14
    // bytes is the least that passes.
    if (!data || size < kFixedHeader + 2 || (data[0] >> 6) != 2)
        return false;
    const bool padded = (data[0] & 0x20) != 0;
    const bool extended = (data[0] & 0x10) != 0;
    const std::size_t csrcCount = data[0] & 0x0F;
    marker = (data[1] & 0x80) != 0;
    payloadType = data[1] & 0x7F;
    sequence = Read16(data + 2);
    timestamp = Read32(data + 4);
    ssrc = Read32(data + 8);

    std::size_t end = size;
    if (padded) {
        // The last byte counts the padding including itself, which is why 0 is refused.
        const std::size_t padding = data[size - 1];
        if (padding == 0 || padding > size - kFixedHeader)
            return false;
        end -= padding;
    }
    std::size_t pos = kFixedHeader + 4 * csrcCount;
    if (extended) {
        if (pos + 4 > end)
            return false;
        // The length field counts 32-bit words after the 4-byte extension header: 3 moves pos by
        // 16. The result may lie past end; the check after the next step catches that.
        pos += 4 + 4 * static_cast<std::size_t>(Read16(data + pos + 2));
    }
    // The extended sequence number: senders commonly leave it 0, so it is not used.
    pos += 2;
    if (pos > end)
        return false;

    bool more = true;
    while (more) {
        if (pos + kSegmentHeader > end || segmentCount == kMaxSegments)
            return false;
        RtpSegment& segment = segments[static_cast<std::size_t>(segmentCount++)];
        segment.length = Read16(data + pos);
        segment.secondField = (data[pos + 2] & 0x80) != 0;
        segment.line = Read16(data + pos + 2) & 0x7FFF;
        more = (data[pos + 4] & 0x80) != 0;
        segment.offset = Read16(data + pos + 4) & 0x7FFF;
        pos += kSegmentHeader;
    }
    // Pixel data starts after the last segment header, so it takes a second pass. With 1000 bytes
    // left and lengths 600, 600 and 100, one segment stays and truncatedSegments becomes 2.
    for (int i = 0; i < segmentCount; ++i) {
        RtpSegment& segment = segments[static_cast<std::size_t>(i)];
        if (segment.length > end - pos) {
            truncatedSegments = segmentCount - i;
            segmentCount = i;
            break;
        }
        // Points into the caller's datagram, so it is valid only as long as that buffer is
        // unchanged.
        segment.pixels = data + pos;
        pos += segment.length;
    }
    return true;
}

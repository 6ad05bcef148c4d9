// Builds RFC 4175 packets for tests: a whole frame split into segments of chosen size, or one
// packet with hand-made segment headers.
#pragma once

#include <cstdint>
#include <vector>

namespace rtp_test {
using Packet = std::vector<std::uint8_t>;

struct SegmentHeader {
    int length;
    int line;
    int offset;
    bool secondField = false;
};

inline void Put16(Packet& p, int value)
{
    p.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    p.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

inline Packet Header(std::uint16_t sequence, std::uint32_t timestamp, bool marker, int payloadType = 96,
                     std::uint32_t ssrc = 0x1234)
{
    Packet p;
    p.push_back(0x80);
    p.push_back(static_cast<std::uint8_t>((marker ? 0x80 : 0) | (payloadType & 0x7F)));
    Put16(p, sequence);
    for (int shift = 24; shift >= 0; shift -= 8)
        p.push_back(static_cast<std::uint8_t>(timestamp >> shift));
    for (int shift = 24; shift >= 0; shift -= 8)
        p.push_back(static_cast<std::uint8_t>(ssrc >> shift));
    Put16(p, 0); // extended sequence number, left 0 as common senders do
    return p;
}

// One packet whose segments carry the given bytes (each segment's length bytes from pixels).
inline Packet WithSegments(std::uint16_t sequence, std::uint32_t timestamp, bool marker,
                           const std::vector<SegmentHeader>& segments, const std::vector<std::uint8_t>& pixels)
{
    Packet p = Header(sequence, timestamp, marker);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const SegmentHeader& s = segments[i];
        Put16(p, s.length);
        Put16(p, (s.secondField ? 0x8000 : 0) | s.line);
        Put16(p, (i + 1 < segments.size() ? 0x8000 : 0) | s.offset);
    }
    p.insert(p.end(), pixels.begin(), pixels.end());
    return p;
}

// A frame in wire order (4:2:2 groups Cb Y0 Cr Y1 a line; 4:2:0 groups Y00 Y01 Y10 Y11 Cb Cr a
// line pair) split into packets of at most groupsPerPacket pixel groups, one segment each and
// two where a packet runs over a line's end; the last packet has the marker.
inline std::vector<Packet> Packetize(const std::vector<std::uint8_t>& wire, int width, int height, bool is420,
                                     std::uint16_t firstSequence, std::uint32_t timestamp, int groupsPerPacket)
{
    const int groupBytes = is420 ? 6 : 4;
    const int rows = is420 ? height / 2 : height;
    const int groupsPerRow = width / 2;
    std::vector<Packet> packets;
    int row = 0, group = 0;
    std::uint16_t sequence = firstSequence;
    while (row < rows) {
        std::vector<SegmentHeader> segments;
        std::vector<std::uint8_t> pixels;
        int room = groupsPerPacket;
        while (room > 0 && row < rows && segments.size() < 2) {
            const int take = std::min(room, groupsPerRow - group);
            const std::size_t at = (static_cast<std::size_t>(row) * groupsPerRow + group) * groupBytes;
            pixels.insert(pixels.end(), wire.begin() + static_cast<std::ptrdiff_t>(at),
                          wire.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(take * groupBytes)));
            segments.push_back({take * groupBytes, is420 ? 2 * row : row, 2 * group});
            room -= take;
            group += take;
            if (group == groupsPerRow) {
                group = 0;
                ++row;
            }
        }
        packets.push_back(WithSegments(sequence++, timestamp, row >= rows, segments, pixels));
    }
    return packets;
}
} // namespace rtp_test

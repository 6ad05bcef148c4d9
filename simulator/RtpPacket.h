// RtpPacket: the fixed RTP header and the raw-video payload headers of one datagram, read in place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// One run of pixels of one line: where it goes and where its bytes lie in the datagram.
struct RtpSegment {
    std::uint16_t length = 0; // bytes of pixel data
    std::uint16_t line = 0;   // 15-bit line number
    std::uint16_t offset = 0; // 15-bit pixel offset in the line
    bool secondField = false; // the field bit: set only by interlaced senders
    const std::uint8_t* pixels = nullptr;
};

struct RtpPacket {
    // More segments than this in one datagram is no sender's packing: such a packet is refused.
    static constexpr int kMaxSegments = 128;

    bool marker = false;
    std::uint8_t payloadType = 0;
    std::uint16_t sequence = 0;
    std::uint32_t timestamp = 0;
    std::uint32_t ssrc = 0;
    int segmentCount = 0;
    // Segments whose pixel bytes run past the end of the datagram; they are not in segments.
    int truncatedSegments = 0;
    std::array<RtpSegment, kMaxSegments> segments{};

    // Reads the version-2 header (skipping CSRCs, a header extension and padding), the extended
    // sequence number and the chain of segment headers. False when the header or the chain of
    // segment headers is broken; then no segment may be used. Pixel bytes short of a segment's
    // length drop that segment and every one after it (counted in truncatedSegments).
    bool Parse(const std::uint8_t* data, std::size_t size);
};

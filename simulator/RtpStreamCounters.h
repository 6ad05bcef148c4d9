// RtpStreamCounters: loss, duplicates, reordering and interarrival jitter of one RTP sender.
#pragma once

#include <bitset>
#include <cstdint>

struct RtpTotals {
    std::uint64_t packets = 0;
    std::uint64_t bytes = 0;
    std::uint64_t lost = 0;      // sequence numbers skipped and not filled in later
    std::uint64_t duplicate = 0; // a sequence number seen before
    std::uint64_t reordered = 0; // arrived after a later sequence number
    std::uint64_t malformed = 0; // bad header or segment, wrong payload type, foreign sender
    std::uint64_t framesComplete = 0;
    std::uint64_t framesConcealed = 0; // completed with lines kept from the frame before
    double jitterMs = 0.0;
};

class RtpStreamCounters {
public:
    // A packet of the sender being followed; arrival in 90 kHz ticks of a steady clock.
    // False for a duplicate, which must not be placed again.
    bool OnSequence(std::uint16_t sequence);
    // The transit of the first packet of each frame feeds the jitter: packets of one frame
    // share a time stamp but are spread over the frame's sending time, which is not jitter.
    void OnFrameStart(std::uint32_t timestamp, std::uint32_t arrivalTicks);
    // Forgets the sequence and transit history (a new sender); totals stay.
    void Restart();

    RtpTotals totals;

private:
    static constexpr int kWindow = 4096; // sequence numbers remembered behind the newest
    bool m_started = false;
    std::uint16_t m_highest = 0;
    std::bitset<kWindow> m_seen; // by sequence number modulo the window
    bool m_hasTransit = false;
    std::int64_t m_lastTransit = 0;
    double m_jitterTicks = 0.0;
};

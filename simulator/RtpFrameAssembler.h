// RtpFrameAssembler: places RFC 4175 segments into raw frames and hands out the newest complete one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Mutex.h"
#include "simulator/RawFrameLayout.h"
#include "simulator/RtpPacket.h"
#include "simulator/RtpStreamCounters.h"

// Three frames of the raw layout turn round: the one being assembled (written by the receiving
// thread only), the newest complete one, and the one the reader took last. A frame is complete
// at its marker packet or when a packet with a later time stamp arrives. Pixels that did not
// arrive are copied from the frame completed before, so a picture never shows anything older;
// the first frame starts black. Nothing is allocated after Init.
class RtpFrameAssembler {
public:
    RtpFrameAssembler();
    ~RtpFrameAssembler();
    RtpFrameAssembler(const RtpFrameAssembler&) = delete;
    RtpFrameAssembler& operator=(const RtpFrameAssembler&) = delete;

    // YUY2 frames take 4:2:2 pixel groups, IYUV and YV12 frames 4:2:0 ones; even sizes only.
    // False for another layout or size, or when memory is short.
    bool Init(const RawFrameLayout& layout) EXCLUDES(m_lock);
    // Only packets of this payload type count (-1: any).
    void SetPayloadType(int payloadType) { m_payloadType = payloadType; }

    // One datagram; arrival in 90 kHz ticks of a steady clock. The receiving thread only.
    void OnPacket(const std::uint8_t* data, std::size_t size, std::uint32_t arrivalTicks);
    // Makes the totals so far readable by Totals(). The receiving thread only.
    void PublishTotals() EXCLUDES(m_lock);

    // The newest complete frame not taken yet, or null; it stays valid and unchanged until the
    // next call. Any one other thread.
    const std::uint8_t* TakeNewest() EXCLUDES(m_lock);
    // Readable while a complete frame waits to be taken (an eventfd, -1 when none could be made).
    int FrameReadyEvent() const { return m_frameEvent; }
    RtpTotals Totals() const EXCLUDES(m_lock);
    const RawFrameLayout& Layout() const { return m_layout; }

private:
    void PlaceSegment(const RtpSegment& segment, bool& malformed);
    void StartFrame(std::uint32_t timestamp, std::uint32_t arrivalTicks);
    void CompleteFrame() EXCLUDES(m_lock);
    // Copies the pixel groups of row not covered in this frame from the frame before.
    void ConcealRow(int row);
    void CopyGroups(int row, int firstGroup, int groups);

    RawFrameLayout m_layout;
    bool m_is420 = false;
    int m_groupBytes = 4;   // bytes of one pixel group on the wire
    int m_rows = 0;         // rows of pixel groups: lines, or line pairs for 4:2:0
    int m_groupsPerRow = 0; // pixel groups per row: width / 2
    int m_wordsPerRow = 0;  // 64-bit words of the coverage map per row
    std::size_t m_frameBytes = 0;
    int m_payloadType = -1;

    std::unique_ptr<std::uint8_t[]> m_storage; // the three frames
    std::vector<std::uint64_t> m_coverage;     // one bit per pixel group placed in this frame
    std::uint8_t* m_assembling = nullptr;
    const std::uint8_t* m_previous = nullptr; // the frame completed last

    RtpStreamCounters m_counters;
    bool m_hasSender = false;
    std::uint32_t m_ssrc = 0;
    std::uint32_t m_senderHeardTicks = 0;
    bool m_inFrame = false;
    std::uint32_t m_frameTimestamp = 0;
    bool m_hasCompleted = false;
    std::uint32_t m_completedTimestamp = 0;
    RtpPacket m_packet;

    mutable Mutex m_lock;
    std::uint8_t* m_ready GUARDED_BY(m_lock) = nullptr;
    std::uint8_t* m_reading GUARDED_BY(m_lock) = nullptr;
    bool m_fresh GUARDED_BY(m_lock) = false;
    RtpTotals m_published GUARDED_BY(m_lock);
    int m_frameEvent = -1;
};

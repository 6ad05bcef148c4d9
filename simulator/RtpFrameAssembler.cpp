// Frame assembly from RFC 4175 segments: bounds checks, placement, concealment and the hand-over.
#include "simulator/RtpFrameAssembler.h"

#include <bit>
#include <cstring>
#include <new>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
// A sender silent this long may be replaced by another (one second of the 90 kHz clock).
constexpr std::uint32_t kSenderTimeoutTicks = 90'000;

// Compares 32-bit time stamps across the wrap by the sign of their difference: Later(5,
// 0xFFFFFFF0) sees 21 and is true. It holds for stamps less than 2^31 ticks apart; equal stamps
// are not later.
bool Later(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) > 0; }

// Wire 4:2:2 groups are Cb Y0 Cr Y1; the frame holds Y0 Cb Y1 Cr.
void UyvyToYuy2(std::uint8_t* destination, const std::uint8_t* source, int groups)
{
    for (int i = 0; i < groups; ++i) {
        // Loaded and stored through memcpy because the packet's pixel data need not be aligned to
        // four bytes.
        std::uint32_t word;
        std::memcpy(&word, source + 4 * i, 4);
        // Swaps the two bytes within each half of the word, which gives the same result on either
        // byte order: bytes 80 10 80 20 (hex) become 10 80 20 80.
        word = ((word & 0x00FF00FFu) << 8) | ((word >> 8) & 0x00FF00FFu);
        std::memcpy(destination + 4 * i, &word, 4);
    }
}
} // namespace

// Non-blocking, so that TakeNewest can drain the event while holding the lock without waiting when
// it is not set.
RtpFrameAssembler::RtpFrameAssembler() : m_frameEvent(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

RtpFrameAssembler::~RtpFrameAssembler()
{
    if (m_frameEvent >= 0)
        ::close(m_frameEvent);
}

bool RtpFrameAssembler::Init(const RawFrameLayout& layout)
{
    // Odd widths are refused because one pixel group spans two columns; 4:2:0 also needs an even
    // height, checked below.
    if (layout.width <= 0 || layout.height <= 0 || layout.width % 2 != 0 || layout.layout == RawLayout::Y800)
        return false;
    m_is420 = layout.IsPlanar420();
    if (m_is420 && layout.height % 2 != 0)
        return false;
    m_layout = layout;
    // A 4:2:0 group carries four luma bytes and one Cb and Cr for a 2 x 2 block; a 4:2:2 group
    // carries two luma bytes and one Cb and Cr for two pixels of a line.
    m_groupBytes = m_is420 ? 6 : 4;
    m_rows = m_is420 ? layout.height / 2 : layout.height;
    m_groupsPerRow = layout.width / 2;
    // Rounds up to whole words: 720 pixels are 360 groups, and (360 + 63) / 64 gives 6 words.
    m_wordsPerRow = (m_groupsPerRow + 63) / 64;
    m_frameBytes = layout.FrameSize();
    try {
        m_storage = std::make_unique<std::uint8_t[]>(3 * m_frameBytes);
        m_coverage.assign(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_wordsPerRow), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Fills all three frames with video black, luma 16 and chroma 128, so that gaps in the first
    // picture are concealed with black.
    for (int i = 0; i < 3; ++i) {
        std::uint8_t* frame = m_storage.get() + static_cast<std::size_t>(i) * m_frameBytes;
        if (m_is420) {
            const std::size_t luma = static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height);
            std::memset(frame, 16, luma);
            std::memset(frame + luma, 128, m_frameBytes - luma);
        } else {
            for (std::size_t b = 0; b < m_frameBytes; b += 2) {
                frame[b] = 16;
                frame[b + 1] = 128;
            }
        }
    }
    // Set only after everything is allocated. Until a first Init has succeeded it is null, and
    // OnPacket counts each packet as malformed.
    m_assembling = m_storage.get();
    // m_previous starts on the same frame as m_ready, the state CompleteFrame also leaves behind.
    // It never points at the frame being assembled.
    m_previous = m_storage.get() + m_frameBytes;
    MutexLock guard(m_lock);
    m_ready = m_storage.get() + m_frameBytes;
    m_reading = m_storage.get() + 2 * m_frameBytes;
    return true;
}

void RtpFrameAssembler::OnPacket(const std::uint8_t* data, std::size_t size, std::uint32_t arrivalTicks)
{
    RtpTotals& totals = m_counters.totals;
    ++totals.packets;
    totals.bytes += size;
    // Parse must come before the payload type test, which reads the field it fills in.
    if (!m_assembling || !m_packet.Parse(data, size) || (m_payloadType >= 0 && m_packet.payloadType != m_payloadType)) {
        ++totals.malformed;
        return;
    }
    if (!m_hasSender || m_packet.ssrc != m_ssrc) {
        // The first sender is followed; another one only once the first has fallen silent.
        if (m_hasSender && arrivalTicks - m_senderHeardTicks < kSenderTimeoutTicks) {
            ++totals.malformed;
            return;
        }
        m_hasSender = true;
        m_ssrc = m_packet.ssrc;
        m_counters.Restart();
        // Time stamps of two senders are unrelated; with the old one remembered, the new sender's
        // frames could be dropped as late.
        m_hasCompleted = false;
        m_inFrame = false; // a frame of the sender before is left unfinished
    }
    m_senderHeardTicks = arrivalTicks;
    if (!m_counters.OnSequence(m_packet.sequence))
        return; // a duplicate is never placed twice
    const std::uint32_t timestamp = m_packet.timestamp;
    if (m_inFrame && timestamp != m_frameTimestamp) {
        if (!Later(timestamp, m_frameTimestamp))
            return;      // a late packet of a frame already handed on
        CompleteFrame(); // its marker was lost
    }
    if (!m_inFrame) {
        // Drops stragglers of the frame already completed, including packets with its own time
        // stamp that arrive after the marker.
        if (m_hasCompleted && !Later(timestamp, m_completedTimestamp))
            return;
        StartFrame(timestamp, arrivalTicks);
    }
    // One flag for the whole packet, so it adds at most one to the count however many segments are
    // bad. The good segments are still placed.
    bool malformed = m_packet.truncatedSegments > 0;
    for (int i = 0; i < m_packet.segmentCount; ++i)
        PlaceSegment(m_packet.segments[static_cast<std::size_t>(i)], malformed);
    if (malformed)
        ++totals.malformed;
    // Comes after the placing, since the marker packet may carry pixels of the frame it ends.
    if (m_packet.marker)
        CompleteFrame();
}

void RtpFrameAssembler::PlaceSegment(const RtpSegment& segment, bool& malformed)
{
    const int groups = segment.length / m_groupBytes;
    const int line = segment.line;
    const int offset = segment.offset;
    const int width = m_layout.width;
    const int height = m_layout.height;
    // Whole groups only, inside the frame; a 4:2:0 group covers an even line and the one below.
    if (segment.length % m_groupBytes != 0 || segment.secondField || offset % 2 != 0 || line >= height ||
        offset + 2 * groups > width || (m_is420 && line % 2 != 0)) {
        malformed = true;
        return;
    }
    // An empty segment places nothing and isn't malformed.
    if (groups == 0)
        return;
    const int row = m_is420 ? line / 2 : line;
    const int firstGroup = offset / 2;
    std::uint8_t* frame = m_assembling;
    const auto w = static_cast<std::size_t>(width);
    if (m_is420) {
        const std::uint8_t* p = segment.pixels;
        std::uint8_t* y0 = frame + static_cast<std::size_t>(line) * w + static_cast<std::size_t>(offset);
        std::uint8_t* y1 = y0 + w;
        const std::size_t chroma = static_cast<std::size_t>(row) * static_cast<std::size_t>(m_layout.ChromaWidth()) +
                                   static_cast<std::size_t>(firstGroup);
        std::uint8_t* u = frame + m_layout.UOffset() + chroma;
        std::uint8_t* v = frame + m_layout.VOffset() + chroma;
        // Each group is spread over two luma lines and both chroma planes; UOffset and VOffset
        // account for the plane order of the layout.
        for (int g = 0; g < groups; ++g, p += 6) {
            y0[2 * g] = p[0];
            y0[2 * g + 1] = p[1];
            y1[2 * g] = p[2];
            y1[2 * g + 1] = p[3];
            u[g] = p[4];
            v[g] = p[5];
        }
    } else {
        UyvyToYuy2(frame + static_cast<std::size_t>(line) * w * 2 + static_cast<std::size_t>(offset) * 2,
                   segment.pixels, groups);
    }
    // Marks groups [firstGroup, firstGroup + groups) as placed.
    std::uint64_t* words = m_coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(m_wordsPerRow);
    int first = firstGroup;
    const int last = firstGroup + groups; // one past
    // Sets the bits one word at a time. Ten groups from 60 mark bits 60-63 of the first word, then
    // bits 0-5 of the next. Setting a bit twice changes nothing, so overlapping segments aren't
    // counted double.
    while (first < last) {
        const int bit = first % 64;
        const int count = std::min(64 - bit, last - first);
        // A full word is a separate case because shifting a 64-bit value by 64 is undefined.
        const std::uint64_t mask = count == 64 ? ~0ull : (((1ull << count) - 1) << bit);
        words[first / 64] |= mask;
        first += count;
    }
}

void RtpFrameAssembler::StartFrame(std::uint32_t timestamp, std::uint32_t arrivalTicks)
{
    m_inFrame = true;
    m_frameTimestamp = timestamp;
    // Only the coverage is cleared. The buffer still holds an old picture, which placed or
    // concealed pixels overwrite before the hand-over.
    std::fill(m_coverage.begin(), m_coverage.end(), 0);
    m_counters.OnFrameStart(timestamp, arrivalTicks);
}

void RtpFrameAssembler::CompleteFrame()
{
    m_inFrame = false;
    m_hasCompleted = true;
    m_completedTimestamp = m_frameTimestamp;
    bool concealed = false;
    for (int row = 0; row < m_rows; ++row) {
        const std::uint64_t* words = m_coverage.data() +
                                     static_cast<std::size_t>(row) * static_cast<std::size_t>(m_wordsPerRow);
        int placed = 0;
        for (int i = 0; i < m_wordsPerRow; ++i)
            placed += std::popcount(words[i]);
        // PlaceSegment sets no bits beyond the row's last group, so a full row counts exactly
        // m_groupsPerRow.
        if (placed != m_groupsPerRow) {
            concealed = true;
            ConcealRow(row);
        }
    }
    RtpTotals& totals = m_counters.totals;
    ++totals.framesComplete;
    if (concealed)
        ++totals.framesConcealed;
    {
        // Concealment is finished before the lock is taken; only pointers and totals change under
        // it, so the reader waits briefly. An untaken frame is simply replaced: its buffer becomes
        // the next one to assemble.
        MutexLock guard(m_lock);
        std::swap(m_assembling, m_ready);
        m_previous = m_ready;
        m_fresh = true;
        m_published = totals;
    }
    if (m_frameEvent >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_frameEvent, &one, sizeof one);
    }
}

// Finds each run of missing groups and copies it in one go: with only groups 10 to 19 missing, it
// calls CopyGroups(row, 10, 10).
void RtpFrameAssembler::ConcealRow(int row)
{
    const std::uint64_t* words = m_coverage.data() +
                                 static_cast<std::size_t>(row) * static_cast<std::size_t>(m_wordsPerRow);
    int group = 0;
    while (group < m_groupsPerRow) {
        const auto placed = [&](int g) { return (words[g / 64] >> (g % 64)) & 1u; };
        if (placed(group)) {
            ++group;
            continue;
        }
        const int first = group;
        while (group < m_groupsPerRow && !placed(group))
            ++group;
        CopyGroups(row, first, group - first);
    }
}

void RtpFrameAssembler::CopyGroups(int row, int firstGroup, int groups)
{
    const auto w = static_cast<std::size_t>(m_layout.width);
    const auto g = static_cast<std::size_t>(firstGroup);
    const auto n = static_cast<std::size_t>(groups);
    const auto r = static_cast<std::size_t>(row);
    // Both frames share one layout, so the same offset serves as source and destination.
    const auto copy = [&](std::size_t at, std::size_t bytes) {
        std::memcpy(m_assembling + at, m_previous + at, bytes);
    };
    if (m_is420) {
        copy(2 * r * w + 2 * g, 2 * n);
        copy((2 * r + 1) * w + 2 * g, 2 * n);
        const std::size_t chroma = r * static_cast<std::size_t>(m_layout.ChromaWidth()) + g;
        copy(m_layout.UOffset() + chroma, n);
        copy(m_layout.VOffset() + chroma, n);
    } else {
        copy(r * w * 2 + g * 4, n * 4);
    }
}

// CompleteFrame publishes the totals as well; this call covers times when packets are counted but
// no frame completes.
void RtpFrameAssembler::PublishTotals()
{
    MutexLock guard(m_lock);
    m_published = m_counters.totals;
}

const std::uint8_t* RtpFrameAssembler::TakeNewest()
{
    MutexLock guard(m_lock);
    if (m_frameEvent >= 0) {
        // Reading resets the event's counter to zero, so several completed frames cause a single
        // wake-up.
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_frameEvent, &count, sizeof count);
    }
    if (!m_fresh)
        return nullptr;
    // The frame the reader held goes back as m_ready and is the next one CompleteFrame hands to
    // the assembler. The taken frame may still be m_previous, which is fine as both sides only
    // read it.
    std::swap(m_ready, m_reading);
    m_fresh = false;
    return m_reading;
}

// Returns a copy of the last published totals, because m_counters itself belongs to the receiving
// thread and isn't under the lock.
RtpTotals RtpFrameAssembler::Totals() const
{
    MutexLock guard(m_lock);
    return m_published;
}

// Sequence bookkeeping with a window of recently seen numbers, and the RFC 3550 jitter estimate.
#include "simulator/RtpStreamCounters.h"

#include <cstdlib>

bool RtpStreamCounters::OnSequence(std::uint16_t sequence)
{
    const auto slot = [](std::uint16_t number) { return static_cast<std::size_t>(number % kWindow); };
    if (!m_started) {
        m_started = true;
        m_highest = sequence;
        // Restart leaves the window as it was, so the bits of the former sender are cleared here.
        m_seen.reset();
        m_seen.set(slot(sequence));
        return true;
    }
    // The signed 16-bit difference keeps the order across the wrap: 2 after 65534 gives 4, and
    // three numbers count as lost.
    const auto delta = static_cast<std::int16_t>(static_cast<std::uint16_t>(sequence - m_highest));
    if (delta > 0) {
        // Numbers skipped are lost until they turn up; their slots are cleared for that.
        for (int step = 1; step < delta && step <= kWindow; ++step)
            m_seen.reset(slot(static_cast<std::uint16_t>(m_highest + step)));
        totals.lost += static_cast<std::uint64_t>(delta - 1);
        m_highest = sequence;
        m_seen.set(slot(sequence));
        return true;
    }
    // Numbers 4096 apart share a slot, so a set bit says something only about a number less than a
    // window behind the newest.
    if (delta == 0 || (-delta < kWindow && m_seen.test(slot(sequence)))) {
        ++totals.duplicate;
        return false;
    }
    ++totals.reordered;
    if (-delta < kWindow) {
        m_seen.set(slot(sequence));
        if (totals.lost > 0)
            --totals.lost;
    }
    return true;
}

void RtpStreamCounters::OnFrameStart(std::uint32_t timestamp, std::uint32_t arrivalTicks)
{
    // The unknown offset between the two clocks is part of every transit and cancels out when two
    // are subtracted.
    const std::int64_t transit = static_cast<std::int32_t>(arrivalTicks - timestamp);
    if (m_hasTransit) {
        const double d = static_cast<double>(std::llabs(transit - m_lastTransit));
        // Moves a sixteenth of the way to the new difference: from 0, a d of 160 gives 10 ticks,
        // about 0.11 ms.
        m_jitterTicks += (d - m_jitterTicks) / 16.0;
        totals.jitterMs = m_jitterTicks / 90.0;
    }
    m_hasTransit = true;
    m_lastTransit = transit;
}

void RtpStreamCounters::Restart()
{
    m_started = false;
    m_hasTransit = false;
    m_jitterTicks = 0.0;
}

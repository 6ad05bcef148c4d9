// The statistics band's lines and the teardown's totals line.
#include "liveview/SessionStatistics.h"

#include <QStringList>

#include "app/resources/ids/Resource.h"
#include "platform/framework/Resources.h"

namespace {
// Turns a session's counters into two texts: a band of several lines built from string resources,
// and a single English line of totals. Start stores the session's facts and a first set of
// counters; each Sample then derives rates from the difference to the previous set, keeps the new
// set and rebuilds the stored text. TotalsLine needs no earlier Sample, because it reads only the
// facts and the counters passed to it.
QString Rate(double perSecond) { return QString::number(perSecond, 'f', 1); }

// Numbers become strings first because the form of arg() that fills several places at once takes
// strings.
QString Count(std::uint64_t value) { return QString::number(value); }

QString LineText(UINT id) { return Resources::LoadString(id); }

// Chooses the line by source kind, as each kind fills different fields of the structure. With no
// default case, a compiler can warn when a new kind is not handled.
QString SourceLine(const SourceStatistics& s)
{
    switch (s.kind) {
    case SourceKind::Camera:
        return LineText(IDS_STATS_CAMERA).arg(Count(s.framesDelivered), Count(s.framesDroppedByDriver));
    case SourceKind::File:
        return LineText(IDS_STATS_FILE).arg(Count(s.framesRead), Count(s.loops));
    case SourceKind::Datagram:
        return LineText(IDS_STATS_DATAGRAM).arg(Count(s.packets), Count(s.bytes), Count(s.packetsMalformed));
    case SourceKind::Rtp:
        return LineText(IDS_STATS_RTP)
            .arg(Count(s.packets), Count(s.bytes), Count(s.packetsLost), Count(s.packetsMalformed),
                 Count(s.framesConcealed), QString::number(s.jitterMs, 'f', 2));
    }
    // Reached only for a value outside the listed kinds; the band then has an empty line here.
    return QString();
}

// Plain words for the totals line, which does not use the string resources.
const char* KindName(SourceKind kind)
{
    switch (kind) {
    case SourceKind::Camera:
        return "camera";
    case SourceKind::File:
        return "file";
    case SourceKind::Datagram:
        return "udp";
    case SourceKind::Rtp:
        return "rtp";
    }
    return "source";
}
} // namespace

void SessionStatistics::Start(const SessionFacts& facts, const SessionCounters& counters)
{
    m_facts = facts;
    // The baseline for the first Sample: whatever was already counted at this point does not show
    // up as a rate.
    m_last = counters;
    m_receivedRate = 0.0;
    m_shownRate = 0.0;
    m_text.clear();
}

QString SessionStatistics::Sample(const SessionCounters& counters, double seconds)
{
    // With 100 frames received at the last sample and 130 now, 1.0 second apart, the rate is 30.0.
    // When no time has passed the old rates stay, which also avoids dividing by zero.
    if (seconds > 0.0) {
        m_receivedRate = static_cast<double>(counters.received - m_last.received) / seconds;
        m_shownRate = static_cast<double>(counters.renderer.framesShown - m_last.renderer.framesShown) / seconds;
    }
    // Updated before the early return below, so the next rates cover one interval even when no
    // text is made.
    m_last = counters;
    // Without the interface's strings (a program that installs none) there is no text to make.
    if (!Resources::HasString(IDS_STATS_STREAM)) {
        m_text.clear();
        return m_text;
    }
    QStringList lines;
    // All places are filled in one pass, so a "%" followed by a digit in the entry's name is not
    // replaced by a later argument.
    lines << LineText(IDS_STATS_STREAM)
                 .arg(m_facts.entry, QString::number(m_facts.width), QString::number(m_facts.height), m_facts.layout,
                      QString::number(m_facts.rate.PerSecond(), 'f', 2));
    lines << LineText(IDS_STATS_RATES).arg(Rate(m_receivedRate), Rate(m_shownRate));
    // Lines for the renderer, recording and sending appear only when they apply, so the number of
    // lines varies from sample to sample.
    if (counters.hasRenderer)
        lines << LineText(IDS_STATS_RENDERER)
                     .arg(Count(counters.renderer.framesDropped), Count(counters.renderer.framesLate));
    // The source always has its line; one that gives no statistics gets a fixed text instead.
    lines << (counters.hasSource ? SourceLine(counters.source) : Resources::LoadString(IDS_STATS_NO_SOURCE_TOTALS));
    if (counters.recording)
        lines << LineText(IDS_STATS_RECORDING).arg(Count(counters.recorded), Count(counters.recordDropped));
    if (counters.sending)
        lines << LineText(IDS_STATS_SENDING)
                     .arg(Count(counters.framesSent), Count(counters.packetsSent), Count(counters.sendDropped));
    m_text = lines.join(QLatin1Char('\n'));
    return m_text;
}

std::string SessionStatistics::TotalsLine(const SessionCounters& c) const
{
    std::string line = "Session totals: " + std::to_string(m_facts.width) + "x" + std::to_string(m_facts.height);
    if (!m_facts.layout.isEmpty())
        line.append(" ").append(m_facts.layout.toStdString());
    line += ", received " + std::to_string(c.received);
    if (c.hasRenderer)
        line += ", shown " + std::to_string(c.renderer.framesShown) + ", renderer dropped " +
                std::to_string(c.renderer.framesDropped) + ", late " + std::to_string(c.renderer.framesLate);
    if (c.hasSource) {
        const SourceStatistics& s = c.source;
        // The delivered count is written for every kind of source; the switch adds what is
        // particular to each.
        line += std::string(", ") + KindName(s.kind) + " delivered " + std::to_string(s.framesDelivered);
        switch (s.kind) {
        case SourceKind::Camera:
            line += ", driver dropped " + std::to_string(s.framesDroppedByDriver);
            break;
        case SourceKind::File:
            line += ", read " + std::to_string(s.framesRead) + ", loops " + std::to_string(s.loops);
            break;
        case SourceKind::Datagram:
        // Both network kinds share one format, so a plain datagram source also lists the lost,
        // incomplete and jitter fields.
        case SourceKind::Rtp:
            // Jitter goes through QString::number to get two decimals, where std::to_string would
            // print six.
            line += ", packets " + std::to_string(s.packets) + ", bytes " + std::to_string(s.bytes) + ", lost " +
                    std::to_string(s.packetsLost) + ", malformed " + std::to_string(s.packetsMalformed) +
                    ", incomplete " + std::to_string(s.framesConcealed) + ", jitter " +
                    QString::number(s.jitterMs, 'f', 2).toStdString() + " ms";
            break;
        }
    }
    // The second test covers recordings that were stopped before the session ended: 150 frames
    // written earlier are still reported. A recording that is running is listed even at 0 frames.
    // Sending follows the same rule below.
    if (c.recording || c.recorded > 0)
        line += ", recorded " + std::to_string(c.recorded) + ", record dropped " + std::to_string(c.recordDropped);
    if (c.sending || c.framesSent > 0)
        line += ", sent " + std::to_string(c.framesSent) + " in " + std::to_string(c.packetsSent) +
                " packets, send dropped " + std::to_string(c.sendDropped);
    // The line brings its own line end, as OutputDebugString adds none.
    return line + "\n";
}

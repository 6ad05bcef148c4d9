// What the camera pane tells about its session: the statistics band's text and the totals line.
#pragma once

#include <cstdint>
#include <string>

#include <QString>

#include "liveview/FrameRate.h"
#include "platform/media/graph/SourceStatistics.h"
#include "platform/media/render/VideoOverlay.h"

// The counts of one moment of a session, gathered by the pane from the grabber, the renderer,
// the source and the sinks.
struct SessionCounters {
    std::uint64_t received = 0; // samples that reached the grabber
    bool hasRenderer = false;
    RendererStatistics renderer;
    bool hasSource = false;
    SourceStatistics source;
    bool recording = false;
    std::uint64_t recorded = 0;
    std::uint64_t recordDropped = 0;
    bool sending = false;
    std::uint64_t framesSent = 0;
    std::uint64_t packetsSent = 0;
    std::uint64_t sendDropped = 0;
};

// What the session is: the entry, its agreed frame size and layout and its rate.
struct SessionFacts {
    QString entry;
    int width = 0;
    int height = 0;
    QString layout;
    FrameRate rate;
};

class SessionStatistics {
public:
    // A new session: the rates start again from these counts.
    void Start(const SessionFacts& facts, const SessionCounters& counters);
    // Once a second or so: the rates over the seconds since the last sample, and the text of
    // the band in the interface's language, one line a group.
    QString Sample(const SessionCounters& counters, double seconds);
    // The last text Sample made.
    const QString& Text() const { return m_text; }
    const SessionFacts& Facts() const { return m_facts; }

    // One debug line of a session's totals (ends in a line feed).
    std::string TotalsLine(const SessionCounters& counters) const;

private:
    SessionFacts m_facts;
    SessionCounters m_last;
    double m_receivedRate = 0.0;
    double m_shownRate = 0.0;
    QString m_text;
};

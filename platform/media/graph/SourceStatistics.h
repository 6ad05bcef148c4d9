// The totals a source filter keeps while it streams, which the camera pane shows and logs.
#pragma once

#include <cstdint>

#include "platform/media/com/Unknown.h"

// Which group of totals a source fills; the others stay zero.
enum class SourceKind { Camera, File, Datagram, Rtp };

// Totals since the stream started. Each source fills its kind's group and framesDelivered.
struct SourceStatistics {
    SourceKind kind = SourceKind::File;
    std::uint64_t framesDelivered = 0; // samples the source's pin handed downstream

    // A capture device: frames the driver dropped (gaps in its buffers' sequence numbers).
    std::uint64_t framesDroppedByDriver = 0;

    // A file: frames read from it and the times it wrapped to its first frame.
    std::uint64_t framesRead = 0;
    std::uint64_t loops = 0;

    // A datagram or RTP port.
    std::uint64_t packets = 0;
    std::uint64_t bytes = 0;
    std::uint64_t packetsLost = 0;
    std::uint64_t packetsDuplicate = 0;
    std::uint64_t packetsReordered = 0;
    std::uint64_t packetsMalformed = 0; // RTP: bad headers or segments; UDP: the wrong size
    std::uint64_t framesComplete = 0;
    std::uint64_t framesConcealed = 0; // frames shown with lines kept from the frame before
    double jitterMs = 0.0;             // RTP interarrival jitter, in milliseconds
};

// Asked of a source filter through QueryInterface; a source that keeps no totals lacks it.
struct ISourceStatistics : IUnknown {
    static constexpr IID kIid = MakeGuid("E3A5D0C2-6F41-4B8E-9C27-5B1D8A4F7E60");
    using BaseInterface = IUnknown;
    // Copies the totals so far; callable from any thread while the source streams.
    virtual HRESULT GetStatistics(SourceStatistics* statistics) = 0;
};

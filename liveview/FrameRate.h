// A session's frame rate as a fraction, from the frame interval its media type gives.
#pragma once

#include <cstdint>

struct FrameRate {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 1;

    // From an interval in 100 ns units: a whole rate or an NTSC-style n * 1000 / 1001 when the
    // interval rounds from one (666,666 is 15:1, 333,667 is 30000:1001), else the exact fraction
    // reduced. Zero (unknown) for an interval of zero or less.
    static FrameRate FromInterval(std::int64_t interval100ns);
    bool IsKnown() const { return numerator > 0 && denominator > 0; }
    double PerSecond() const { return IsKnown() ? static_cast<double>(numerator) / denominator : 0.0; }
    // The frame interval in seconds (0 when unknown).
    double Period() const { return IsKnown() ? static_cast<double>(denominator) / numerator : 0.0; }
};

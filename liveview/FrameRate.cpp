// Frame intervals turned into the fractions files and session descriptions write.
#include "liveview/FrameRate.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>

FrameRate FrameRate::FromInterval(std::int64_t interval100ns)
{
    if (interval100ns <= 0)
        return {};
    constexpr std::int64_t kUnits = 10'000'000;
    const double perSecond = static_cast<double>(kUnits) / static_cast<double>(interval100ns);
    // The interval is a rounded integer: a rate it rounds from is within one unit of it.
    const auto roundsFrom = [&](double rate) {
        return std::llabs(std::llround(static_cast<double>(kUnits) / rate) - interval100ns) <= 1;
    };
    const double whole = std::round(perSecond);
    if (whole >= 1.0 && roundsFrom(whole))
        return {static_cast<std::uint32_t>(whole), 1};
    const double ntsc = std::round(perSecond * 1.001);
    if (ntsc >= 1.0 && roundsFrom(ntsc * 1000.0 / 1001.0))
        return {static_cast<std::uint32_t>(ntsc * 1000.0), 1001};
    const std::int64_t divisor = std::gcd(kUnits, interval100ns);
    if (interval100ns / divisor > UINT32_MAX)
        return {};
    return {static_cast<std::uint32_t>(kUnits / divisor), static_cast<std::uint32_t>(interval100ns / divisor)};
}

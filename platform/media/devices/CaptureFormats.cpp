// Reading and writing a stored capture format choice.
#include "platform/media/devices/CaptureFormats.h"

#include <charconv>
#include <cstdio>

namespace {
// Reads an unsigned number from text at *at up to the end or stop; false when there is none.
bool ReadNumber(const std::string& text, std::size_t* at, char stop, std::uint32_t* value)
{
    // A sign, a leading blank or a value past 32 bits ends in failure here, since from_chars reads
    // bare digits for an unsigned type.
    const char* first = text.data() + *at;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, *value);
    if (error != std::errc() || end == first)
        return false;
    *at = static_cast<std::size_t>(end - text.data());
    // A zero stop marks the last number, which must reach the end of the text: "30x" is refused.
    if (stop == '\0')
        return *at == text.size();
    if (*at >= text.size() || text[*at] != stop)
        return false;
    // Steps over the separator so that the next call starts on its own number.
    ++*at;
    return true;
}
} // namespace

bool CaptureFrameSizes::Contains(std::uint32_t width, std::uint32_t height) const
{
    for (const auto& size : discrete)
        if (size.first == width && size.second == height)
            return true;
    if (!range)
        return false;
    const Range& r = *range;
    const auto onGrid = [](std::uint32_t v, std::uint32_t min, std::uint32_t max, std::uint32_t step) {
        // Steps count from min, not from zero: with min 48 and step 32, 80 fits but 64 does not.
        // Testing v >= min first keeps the unsigned subtraction from wrapping, and step <= 1 keeps
        // a zero step out of the division.
        return v >= min && v <= max && (step <= 1 || (v - min) % step == 0);
    };
    return onGrid(width, r.minWidth, r.maxWidth, r.stepWidth) && onGrid(height, r.minHeight, r.maxHeight, r.stepHeight);
}

std::string FourCCText(std::uint32_t fourcc)
{
    std::string text;
    // 0x56595559 gives 0x59, 0x55, 0x59, 0x56, which reads "YUYV".
    for (int shift = 0; shift < 32; shift += 8)
        text += static_cast<char>((fourcc >> shift) & 0xff);
    return text;
}

double FramesPerSecond(const CaptureInterval& interval)
{
    // An interval of 1/30 gives 30; the zero test keeps an unset interval from dividing by zero.
    return interval.numerator ? static_cast<double>(interval.denominator) / interval.numerator : 0.0;
}

std::string CaptureFormatChoice::ToText() const
{
    char text[64];
    // Four numbers of at most ten digits, four separators and the final zero take 45 bytes, so the
    // buffer cannot cut the text.
    std::snprintf(text, sizeof text, ":%ux%u:%u/%u", width, height, interval.numerator, interval.denominator);
    return FourCCText(fourcc) + text;
}

std::optional<CaptureFormatChoice> CaptureFormatChoice::FromText(const std::string& text)
{
    if (text.size() < 5 || text[4] != ':')
        return std::nullopt;
    CaptureFormatChoice choice;
    // The cast through unsigned char keeps a byte above 0x7f from spreading its sign over the
    // higher bytes of the code.
    for (int i = 0; i < 4; ++i)
        choice.fourcc |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[static_cast<std::size_t>(i)]))
                         << (8 * i);
    std::size_t at = 5;
    if (!ReadNumber(text, &at, 'x', &choice.width) || !ReadNumber(text, &at, ':', &choice.height) ||
        !ReadNumber(text, &at, '/', &choice.interval.numerator) ||
        !ReadNumber(text, &at, '\0', &choice.interval.denominator))
        return std::nullopt;
    // 0/0 passes as "no rate chosen", while a half-empty interval such as 0/30 or 1/0 is refused.
    if (choice.width == 0 || choice.height == 0 ||
        (choice.interval.numerator == 0) != (choice.interval.denominator == 0))
        return std::nullopt;
    return choice;
}

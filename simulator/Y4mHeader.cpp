// Parsing the YUV4MPEG2 stream header: W, H, F, I, A and C tags, the others skipped.
#include "simulator/Y4mHeader.h"

#include <algorithm>
#include <charconv>

namespace {
// Turns the text line at the start of a YUV4MPEG2 stream into the fields of a Y4mHeader, and
// measures the shorter line that stands before each frame. Parse checks the magic word and the end
// of the line, walks the tags through the small readers below, and last checks that size and rate
// are present and in range. A failure returns a sentence, and the fields read before it keep their
// new values. FrameDuration and RoundedRate divide by parts of the rate, so they need a Parse that
// succeeded.
constexpr std::string_view kMagic = "YUV4MPEG2";

bool ReadInt(std::string_view text, int& value)
{
    if (text.empty())
        return false;
    // from_chars takes no leading space or plus sign and reports a number too large for int. The
    // end check then refuses trailing text, so "640x" fails although value already holds 640.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "n:d" with both parts whole numbers.
bool ReadRatio(std::string_view text, int& numerator, int& denominator)
{
    const std::size_t colon = text.find(':');
    return colon != std::string_view::npos && ReadInt(text.substr(0, colon), numerator) &&
           ReadInt(text.substr(colon + 1), denominator);
}

// The layout a C tag names, or false for a colour space the simulator does not play.
bool LayoutOfColourSpace(std::string_view tag, RawLayout& layout)
{
    // The match is on the whole tag, so a longer one such as "420p10" is refused and not read as
    // plain "420".
    if (tag == "420jpeg" || tag == "420mpeg2" || tag == "420paldv" || tag == "420") {
        layout = RawLayout::IYUV;
        return true;
    }
    if (tag == "mono") {
        layout = RawLayout::Y800;
        return true;
    }
    return false;
}
} // namespace

std::string Y4mHeader::Parse(std::string_view bytes)
{
    // The search covers at most kMaxLength bytes, so a long file without a line feed is not
    // scanned to its end.
    const std::size_t end = bytes.substr(0, kMaxLength).find('\n');
    if (bytes.substr(0, kMagic.size()) != kMagic ||
        (bytes.size() > kMagic.size() && bytes[kMagic.size()] != ' ' && bytes[kMagic.size()] != '\n'))
        return "The file does not start with a YUV4MPEG2 header.";
    if (end == std::string_view::npos)
        return "The YUV4MPEG2 header does not end within 1024 bytes.";
    length = end + 1;
    bool hasWidth = false, hasHeight = false, hasRate = false;
    // rest starts with the space after the magic word, so the first tag cut off is empty; the loop
    // skips it, as it does for doubled spaces.
    std::string_view rest = bytes.substr(kMagic.size(), end - kMagic.size());
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        const std::string_view tag = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        if (tag.empty())
            continue;
        const std::string_view value = tag.substr(1);
        switch (tag[0]) {
        case 'W':
            // A repeated tag overwrites both the value and the flag, so the last W decides.
            hasWidth = ReadInt(value, width);
            break;
        case 'H':
            hasHeight = ReadInt(value, height);
            break;
        case 'F':
            hasRate = ReadRatio(value, rateNumerator, rateDenominator);
            break;
        case 'I':
            interlace = value.empty() ? '?' : value[0];
            break;
        case 'A':
            // The result is dropped because the aspect is optional: a malformed one does not
            // refuse the file.
            ReadRatio(value, aspectNumerator, aspectDenominator);
            break;
        case 'C':
            // Without a C tag the layout stays as it was, which is IYUV in a fresh header.
            if (!LayoutOfColourSpace(value, layout))
                return "The YUV4MPEG2 colour space C" + std::string(value.substr(0, 32)) +
                       " is not supported: only 4:2:0 (C420jpeg, C420mpeg2, C420paldv, C420) and Cmono play.";
            break;
        default:
            break; // X and unknown tags carry nothing the picture needs
        }
    }
    if (!hasWidth || !hasHeight)
        return "The YUV4MPEG2 header gives no frame size (W and H).";
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
        return "The YUV4MPEG2 frame size is outside 1 to 4096 pixels.";
    if (!hasRate || rateNumerator <= 0 || rateDenominator <= 0)
        return "The YUV4MPEG2 header gives no frame rate (F).";
    // Between one frame in 1000 seconds and 1000 frames per second.
    if (static_cast<std::int64_t>(rateNumerator) * 1000 < rateDenominator ||
        rateNumerator > static_cast<std::int64_t>(rateDenominator) * 1000)
        return "The YUV4MPEG2 frame rate is outside what the simulator plays.";
    return {};
}

std::int64_t Y4mHeader::FrameDuration() const
{
    // Half the divisor is added before dividing, to round to nearest: 30000:1001 gives
    // 10,010,015,000 / 30000 = 333,667.
    return (static_cast<std::int64_t>(rateDenominator) * 10'000'000 + rateNumerator / 2) / rateNumerator;
}

int Y4mHeader::RoundedRate(int low, int high) const
{
    // Doubling both parts keeps the added half exact for odd denominators: 30000:1001 gives 61001
    // / 2002 = 30.
    const std::int64_t rate = (2 * static_cast<std::int64_t>(rateNumerator) + rateDenominator) /
                              (2 * static_cast<std::int64_t>(rateDenominator));
    return static_cast<int>(std::clamp<std::int64_t>(rate, low, high));
}

std::size_t Y4mFrameHeaderLength(std::string_view bytes)
{
    constexpr std::string_view kFrame = "FRAME";
    if (bytes.substr(0, kFrame.size()) != kFrame || bytes.size() <= kFrame.size())
        return 0;
    if (bytes[kFrame.size()] != '\n' && bytes[kFrame.size()] != ' ')
        return 0;
    const std::size_t end = bytes.substr(0, Y4mHeader::kMaxLength).find('\n');
    return end == std::string_view::npos ? 0 : end + 1;
}

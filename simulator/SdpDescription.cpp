// Parsing m=video, c=, a=rtpmap, a=fmtp and a=framerate of a raw RTP video description.
#include "simulator/SdpDescription.h"

#include <arpa/inet.h>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

namespace {
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The whole trimmed text must be one decimal number: "96" passes, "96x" and an empty text do not.
// value may already be overwritten when this returns false, as it is for "96x", so callers must go
// by the result.
bool ReadInt(std::string_view text, int& value)
{
    text = Trim(text);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter: std::tolower is undefined for a negative char, which a byte above 127 can
    // be.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A rate written "30", "30000/1001" or "29.97".
bool ReadRate(std::string_view text, int& numerator, int& denominator)
{
    text = Trim(text);
    const std::size_t slash = text.find('/');
    // A fraction is kept exact, so 30000/1001 is not rounded. A decimal goes through the code
    // below and becomes thousandths: "29.97" gives 29970/1000.
    if (slash != std::string_view::npos)
        return ReadInt(text.substr(0, slash), numerator) && ReadInt(text.substr(slash + 1), denominator) &&
               numerator > 0 && denominator > 0;
    double rate = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
    // Written as !(rate > 0.0) so that "nan", which from_chars accepts, fails too; "inf" fails the
    // upper bound.
    if (error != std::errc() || end != text.data() + text.size() || !(rate > 0.0) || rate > 1000.0)
        return false;
    numerator = static_cast<int>(std::lround(rate * 1000.0));
    denominator = 1000;
    // A tiny positive rate such as 0.0004 rounds to 0 thousandths and is refused here, because a
    // numerator of 0 stands for no rate at all.
    return numerator > 0;
}

// The payload type an a=rtpmap: or a=fmtp: line is about, and the text after it.
bool AttributeOf(std::string_view line, std::string_view name, int& payloadType, std::string_view& rest)
{
    // name includes the colon, so what follows the prefix starts with the payload type:
    // "a=rtpmap:96 raw/90000" gives 96 and "raw/90000". The caller still has to compare the type
    // with that of its own stream.
    if (line.substr(0, name.size()) != name)
        return false;
    line.remove_prefix(name.size());
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || !ReadInt(line.substr(0, space), payloadType))
        return false;
    rest = Trim(line.substr(space + 1));
    return true;
}

using Fields = SdpDescription::FormatFields;

// Splits "key=value; key=value" at the semicolons and stores views into text, so text must outlive
// fields. Unknown keys are passed over, a repeated key keeps its last value, and the values are
// checked later, in ReadFormat.
void ReadFormatParameters(std::string_view text, Fields& fields)
{
    while (!text.empty()) {
        const std::size_t semicolon = text.find(';');
        // Without a semicolon find gives npos, and substr then takes all that is left. A closing
        // semicolon does no harm: at most it leaves a blank item, whose empty key matches nothing.
        const std::string_view item = Trim(text.substr(0, semicolon));
        text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
        const std::size_t equals = item.find('=');
        const std::string_view key = Trim(item.substr(0, equals));
        // A key without an equals sign, as interlace is written, gets an empty value instead of a
        // substr past the end, which would throw.
        const std::string_view value = equals == std::string_view::npos ? std::string_view()
                                                                        : Trim(item.substr(equals + 1));
        if (EqualsNoCase(key, "sampling"))
            fields.sampling = value;
        else if (EqualsNoCase(key, "width"))
            fields.width = value;
        else if (EqualsNoCase(key, "height"))
            fields.height = value;
        else if (EqualsNoCase(key, "depth"))
            fields.depth = value;
        else if (EqualsNoCase(key, "exactframerate"))
            fields.exactRate = value;
        else if (EqualsNoCase(key, "interlace"))
            fields.interlaced = true;
    }
}
// The lines of the first m=video section that describe its stream.
struct VideoSection {
    std::string_view address; // the session's connection address, unless the section gives its own
    std::string_view rtpmap, fmtp, framerate;
    bool seen = false;
};

// "m=video PORT[/COUNT] RTP/... TYPE ...": the port and the first payload type.
std::string ReadMediaLine(std::string_view rest, int& port, int& payloadType)
{
    const std::size_t space = rest.find(' ');
    // For "5004/2 RTP/AVP 96 97" this takes "5004/2", the next line cuts it to "5004", and the
    // rest yields type 96; further types are ignored.
    std::string_view portText = rest.substr(0, space);
    portText = portText.substr(0, portText.find('/'));
    if (!ReadInt(portText, port) || port < 1 || port > 65535)
        return "The m=video line gives no port within 1-65535.";
    rest = space == std::string_view::npos ? std::string_view() : Trim(rest.substr(space + 1));
    const std::size_t protoEnd = rest.find(' ');
    if (rest.substr(0, 4) != "RTP/" || protoEnd == std::string_view::npos)
        return "The m=video line names no RTP transport and payload type.";
    const std::string_view types = Trim(rest.substr(protoEnd + 1));
    if (!ReadInt(types.substr(0, types.find(' ')), payloadType) || payloadType < 0 || payloadType > 127)
        return "The m=video line names no payload type.";
    return {};
}

// Walks the text once, line by line, and returns the first problem of the media line or an empty
// string. A missing rtpmap or fmtp is no problem here: the view stays empty and Parse reports it.
std::string ReadSection(std::string_view text, int& port, int& payloadType, VideoSection& video)
{
    bool inVideo = false;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        // Trim also takes off the carriage return, so files with CRLF line ends read the same as
        // those with LF.
        const std::string_view line = Trim(text.substr(0, feed));
        text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
        if (line.substr(0, 2) == "m=") {
            // Every m= line ends the section before it. Only the first video line opens one, so
            // attributes of later streams cannot replace those already read.
            inVideo = !video.seen && line.substr(0, 8) == "m=video ";
            if (!inVideo)
                continue;
            video.seen = true;
            std::string problem = ReadMediaLine(line.substr(8), port, payloadType);
            if (!problem.empty())
                return problem;
        } else if (line.substr(0, 2) == "c=" && (inVideo || !video.seen)) {
            video.address = line.substr(2);
        } else if (inVideo) {
            // The comparisons below need payloadType from the m=video line, which is already read
            // once inVideo is true. Attributes of another payload type are left out.
            int type = -1;
            std::string_view rest;
            if (AttributeOf(line, "a=rtpmap:", type, rest) && type == payloadType)
                video.rtpmap = rest;
            else if (AttributeOf(line, "a=fmtp:", type, rest) && type == payloadType)
                video.fmtp = rest;
            else if (line.substr(0, 12) == "a=framerate:")
                video.framerate = line.substr(12);
        }
    }
    return {};
}

// "IN IP4 239.1.1.1/32": a multicast group to join, in network byte order; 0 for any other.
std::uint32_t MulticastGroupOf(std::string_view address)
{
    if (address.substr(0, 7) != "IN IP4 ")
        return 0;
    address.remove_prefix(7);
    // inet_pton needs a zero-terminated string, which a view does not promise, hence the copy. The
    // part from the slash on is cut off first, because inet_pton would refuse it.
    const std::string host(Trim(address.substr(0, address.find('/'))));
    in_addr parsed{};
    // IN_MULTICAST tests an address in host order, so only the test gets the swapped value; the
    // result stays in network order.
    return ::inet_pton(AF_INET, host.c_str(), &parsed) == 1 && IN_MULTICAST(ntohl(parsed.s_addr)) ? parsed.s_addr : 0;
}
} // namespace

// ReadSection first collects the lines as views, then the checks run from the kind of stream to
// its details, so the sentence returned names the first obstacle. Members are filled along the
// way: after a failure some may hold new values, and the object should not be used.
std::string SdpDescription::Parse(std::string_view text)
{
    VideoSection video;
    std::string problem = ReadSection(text, port, payloadType, video);
    if (!problem.empty())
        return problem;
    if (!video.seen)
        return "The description has no m=video line.";
    if (video.rtpmap.empty())
        return "The description has no a=rtpmap line for payload type " + std::to_string(payloadType) + ".";
    if (!EqualsNoCase(video.rtpmap, "raw/90000"))
        return "The stream is not raw video (a=rtpmap gives " + std::string(video.rtpmap.substr(0, 40)) +
               ", not raw/90000).";
    if (video.fmtp.empty())
        return "The description has no a=fmtp line for payload type " + std::to_string(payloadType) + ".";
    Fields fields;
    ReadFormatParameters(video.fmtp, fields);
    problem = ReadFormat(fields);
    if (!problem.empty())
        return problem;
    // exactframerate wins over a=framerate when both are given. With neither, the rate members are
    // left untouched, which in a fresh object means a numerator of 0.
    const std::string_view rate = !fields.exactRate.empty() ? fields.exactRate : video.framerate;
    if (!rate.empty() && !ReadRate(rate, rateNumerator, rateDenominator))
        return "The frame rate " + std::string(rate.substr(0, 20)) + " cannot be read.";
    multicastGroup = MulticastGroupOf(video.address);
    return {};
}

std::string SdpDescription::ReadFormat(const Fields& fields)
{
    if (fields.sampling.empty())
        return "The a=fmtp line gives no sampling.";
    // The layout has to be set before the size is checked, since the rule for the height depends
    // on it.
    if (EqualsNoCase(fields.sampling, "YCbCr-4:2:2"))
        layout = RawLayout::YUY2;
    else if (EqualsNoCase(fields.sampling, "YCbCr-4:2:0"))
        layout = RawLayout::IYUV;
    else
        return "The sampling " + std::string(fields.sampling.substr(0, 40)) +
               " is not supported: only YCbCr-4:2:2 and YCbCr-4:2:0 play.";
    if (fields.width.empty() || fields.height.empty())
        return std::string("The a=fmtp line gives no ") + (fields.width.empty() ? "width." : "height.");
    if (!ReadInt(fields.width, width) || !ReadInt(fields.height, height) || width < 1 || height < 1 ||
        width > kMaxSize || height > kMaxSize)
        return "The frame size is outside 1 to 4096 pixels.";
    // Both samplings share colour values between two neighbouring pixels of a line, and 4:2:0 also
    // between two lines. So 1920x1081 passes as 4:2:2 but not as 4:2:0, and a width of 1919 passes
    // as neither.
    if (width % 2 != 0 || (layout == RawLayout::IYUV && height % 2 != 0))
        return "The frame size does not hold whole pixel groups of its sampling.";
    if (fields.depth.empty())
        return "The a=fmtp line gives no depth.";
    int depth = 0;
    // ReadInt takes whole numbers only, so a depth such as "16f" is refused here just as 10 is.
    if (!ReadInt(fields.depth, depth) || depth != 8)
        return "The depth " + std::string(fields.depth.substr(0, 20)) + " is not supported: only 8 bits play.";
    if (fields.interlaced)
        return "Interlaced video is not supported: only progressive streams play.";
    return {};
}

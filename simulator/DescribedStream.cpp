// Checking an RTP name's layout and reading SDP and YUV4MPEG2 headers into the source's settings.
#include "simulator/DescribedStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "simulator/RawFrameLayout.h"
#include "simulator/SdpDescription.h"
#include "simulator/Y4mHeader.h"

namespace {
QString ItemTextOf(RawLayout layout)
{
    switch (layout) {
    case RawLayout::YV12:
        return QStringLiteral("YV12");
    case RawLayout::IYUV:
        return QStringLiteral("IYUV(I420)");
    case RawLayout::Y800:
        return QStringLiteral("Y800(Y8/GREY)");
    case RawLayout::YUY2:
        break;
    }
    return QStringLiteral("YUY2");
}

QString CheckRtpLayout(const RawVideoSettings& settings)
{
    // The texts from ItemTextOf carry other names in brackets, so only the first four characters
    // are looked up: "IYUV(I420)" gives "IYUV".
    const RawLayout layout = LayoutFromFourCC(settings.fourCC.left(4).toStdString());
    if (layout == RawLayout::Y800)
        return QStringLiteral("RTP raw video has no Y800 (Y8/GREY) sampling: choose YUY2 for YCbCr-4:2:2, or "
                              "IYUV(I420) or YV12 for YCbCr-4:2:0.");
    // Both 4:2:2 and 4:2:0 share one chroma sample pair between two neighbouring pixels of a row;
    // 4:2:0 also shares it between two rows, hence the height check below.
    if (settings.width % 2 != 0)
        return QStringLiteral("RTP raw video needs an even width.");
    if (layout != RawLayout::YUY2 && settings.height % 2 != 0)
        return QStringLiteral("RTP raw video in 4:2:0 needs an even height.");
    return {};
}

QString FromSdp(RawVideoSettings& settings)
{
    std::string text;
    if (!ReadFileHead(settings.fileName, SdpDescription::kMaxLength, text))
        return QStringLiteral("Can not read file: %1").arg(settings.fileName);
    SdpDescription sdp;
    const std::string problem = sdp.Parse(text);
    if (!problem.empty())
        return QString::fromStdString(problem);
    // Settings are changed only from here on, so an unreadable or rejected file leaves them as
    // they were.
    settings.source = FrameSource::Rtp;
    settings.port = sdp.port;
    settings.payloadType = sdp.payloadType;
    settings.multicastGroup = sdp.multicastGroup;
    settings.width = sdp.width;
    settings.height = sdp.height;
    settings.fourCC = ItemTextOf(sdp.layout);
    // Without a rate in the description, the duration and fps already set stay. For 30000/1001 the
    // duration is (10010000000 + 15000) / 30000 = 333667 units of 100 ns, and fps is (30000 + 500)
    // / 1001 = 30. The product needs 64 bits, and a rate below one half still gives 1 fps.
    if (sdp.rateNumerator > 0) {
        settings.frameDuration = (static_cast<std::int64_t>(sdp.rateDenominator) * 10'000'000 + sdp.rateNumerator / 2) /
                                 sdp.rateNumerator;
        settings.fps = std::max(1, (sdp.rateNumerator + sdp.rateDenominator / 2) / sdp.rateDenominator);
    }
    return {};
}

QString FromY4m(RawVideoSettings& settings)
{
    std::string bytes;
    if (!ReadFileHead(settings.fileName, Y4mHeader::kMaxLength, bytes))
        return QStringLiteral("Can not read file: %1").arg(settings.fileName);
    Y4mHeader header;
    const std::string problem = header.Parse(bytes);
    if (!problem.empty())
        return QString::fromStdString(problem);
    settings.source = FrameSource::Y4m;
    settings.port = 0;
    settings.width = header.width;
    settings.height = header.height;
    settings.fourCC = ItemTextOf(header.layout);
    settings.frameDuration = header.FrameDuration();
    settings.fps = header.RoundedRate(1, 1000);
    return {};
}
} // namespace

SourceName KindOfSourceName(const QString& name)
{
    // The prefix is tested before the file ending, so "rtp:clip.sdp" counts as Rtp, not Sdp.
    const QString prefix = name.left(4).toLower();
    if (prefix == QLatin1String("udp:"))
        return SourceName::Udp;
    if (prefix == QLatin1String("rtp:"))
        return SourceName::Rtp;
    if (name.endsWith(QLatin1String(".sdp"), Qt::CaseInsensitive))
        return SourceName::Sdp;
    if (name.endsWith(QLatin1String(".y4m"), Qt::CaseInsensitive))
        return SourceName::Y4m;
    return SourceName::RawFile;
}

bool IsSelfDescribingName(const QString& name)
{
    const SourceName kind = KindOfSourceName(name);
    return kind == SourceName::Sdp || kind == SourceName::Y4m;
}

bool ReadFileHead(const QString& path, std::size_t limit, std::string& bytes)
{
    bytes.clear();
    const QByteArray local = path.toLocal8Bit();
    // With O_NONBLOCK, opening a named pipe does not wait for a writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. The fstat check then refuses both, on the very
    // file that was opened.
    const int fd = ::open(local.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (ok) {
        // The buffer starts at the full limit and is cut to what was read, so a file shorter than
        // limit is still a success.
        bytes.resize(limit);
        std::size_t got = 0;
        while (got < limit) {
            const ssize_t n = ::read(fd, bytes.data() + got, limit - got);
            if (n < 0 && errno == EINTR)
                continue;
            // Zero is the end of the file; a negative result other than an interrupted call makes
            // the whole read fail, though bytes keeps what came before.
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    return ok;
}

QString DescribeStream(RawVideoSettings& settings)
{
    // An Rtp name has its settings checked, Sdp and Y4m files fill them in, and the other kinds
    // pass unchanged. An empty result means success; otherwise it is the message to show.
    switch (KindOfSourceName(settings.fileName)) {
    case SourceName::Rtp:
        settings.source = FrameSource::Rtp;
        return CheckRtpLayout(settings);
    case SourceName::Sdp:
        return FromSdp(settings);
    case SourceName::Y4m:
        return FromY4m(settings);
    case SourceName::RawFile:
    case SourceName::Udp:
        break;
    }
    return {};
}

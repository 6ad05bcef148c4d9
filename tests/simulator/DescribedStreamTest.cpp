// Sources that describe themselves: SDP files and YUV4MPEG2 headers read, and the dialog's checks
// of RTP names, SDP and YUV4MPEG2 files at OK, and Browse filling the fields from a header.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <sys/stat.h>

#include "platform/framework/FileDialog.h"
#include "platform/framework/ProfileStore.h"
#include "simulator/DescribedStream.h"
#include "simulator/RawVideoDlg.h"
#include "simulator/SdpDescription.h"
#include "simulator/Y4mHeader.h"
#include "tests/fakes/MessageBoxRecorder.h"
#include "tests/support/TestEnvironment.h"

namespace {
// What ffmpeg writes with -sdp_file for 4:2:2 raw video.
const char* const kFfmpegSdp = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=No Name\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                               "a=tool:libavformat\r\nm=video 47001 RTP/AVP 96\r\nb=AS:442368\r\n"
                               "a=rtpmap:96 raw/90000\r\n"
                               "a=fmtp:96 sampling=YCbCr-4:2:2; width=1280; height=720; depth=8\r\n";

// Swaps only the first occurrence. A pattern that is not found fails the test through EXPECT_NE
// but still returns the text unchanged, so a fault case cannot pass unnoticed on an unaltered
// description when the sample text changes.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(SdpDescriptionTest, ReadsWhatFfmpegWrites)
{
    SdpDescription sdp;
    // Parse answers with an empty string on success and a message otherwise. ASSERT ends the test
    // here because the fields are only worth checking after a successful parse.
    ASSERT_EQ(sdp.Parse(kFfmpegSdp), "");
    EXPECT_EQ(sdp.port, 47001);
    EXPECT_EQ(sdp.payloadType, 96);
    EXPECT_EQ(sdp.layout, RawLayout::YUY2);
    EXPECT_EQ(sdp.width, 1280);
    EXPECT_EQ(sdp.height, 720);
    EXPECT_EQ(sdp.rateNumerator, 0) << "ffmpeg writes no rate";
    EXPECT_EQ(sdp.multicastGroup, 0u);
}

TEST(SdpDescriptionTest, ReadsRatesSamplingAndAMulticastGroup)
{
    std::string text = Replace(kFfmpegSdp, "depth=8", "depth=8; exactframerate=30000/1001; colorimetry=BT709");
    text = Replace(text, "YCbCr-4:2:2", "YCbCr-4:2:0");
    // The /64 after the address is the multicast TTL and must not end up in the parsed group.
    text = Replace(text, "c=IN IP4 127.0.0.1", "c=IN IP4 239.10.20.30/64");
    SdpDescription sdp;
    ASSERT_EQ(sdp.Parse(text), "");
    EXPECT_EQ(sdp.layout, RawLayout::IYUV);
    EXPECT_EQ(sdp.rateNumerator, 30000);
    EXPECT_EQ(sdp.rateDenominator, 1001);
    EXPECT_EQ(sdp.multicastGroup, htonl(0xEF0A141E));
    SdpDescription other;
    // This is the other way to give a rate, as an attribute line of its own after the a=fmtp line.
    // The decimal becomes a fraction over 1000, so 59.94 is read as 59940/1000.
    ASSERT_EQ(other.Parse(std::string(kFfmpegSdp) + "a=framerate:59.94\r\n"), "");
    EXPECT_EQ(other.rateNumerator, 59940);
    EXPECT_EQ(other.rateDenominator, 1000);
}

// One edit of kFfmpegSdp that makes it unacceptable: from is replaced by to, and an empty to
// deletes the text.
struct SdpFault {
    const char* from;
    const char* to;
    const char* named; // a word the message must hold
};

class SdpFaultTest : public ::testing::TestWithParam<SdpFault> {};

TEST_P(SdpFaultTest, NamesWhatIsMissingOrUnsupported)
{
    const SdpFault c = GetParam();
    SdpDescription sdp;
    const std::string message = sdp.Parse(Replace(kFfmpegSdp, c.from, c.to));
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
}

// Each row breaks one thing. The word looked for is sometimes the offending value (YCbCr-4:4:4,
// 10) and sometimes what would have been accepted (raw/90000, 4096). Renumbering a=fmtp to 97
// leaves payload type 96 without a format line, so it is reported like a missing one. Width 1281
// is within the limit but 4:2:2 shares chroma between two pixels, so an odd width does not fill
// whole pixel groups.
INSTANTIATE_TEST_SUITE_P(
    Faults, SdpFaultTest,
    ::testing::Values(SdpFault{"m=video 47001 RTP/AVP 96", "m=audio 47001 RTP/AVP 96", "m=video"},
                      SdpFault{"m=video 47001", "m=video 0", "port"},
                      SdpFault{"m=video 47001", "m=video 70000", "port"},
                      SdpFault{"a=rtpmap:96 raw/90000\r\n", "", "a=rtpmap"},
                      SdpFault{"raw/90000", "H264/90000", "raw/90000"}, SdpFault{"a=fmtp:96", "a=fmtp:97", "a=fmtp"},
                      SdpFault{"sampling=YCbCr-4:2:2; ", "", "sampling"},
                      SdpFault{"YCbCr-4:2:2", "YCbCr-4:4:4", "YCbCr-4:4:4"}, SdpFault{"width=1280; ", "", "width"},
                      SdpFault{"height=720; ", "", "height"}, SdpFault{"width=1280", "width=8192", "4096"},
                      SdpFault{"width=1280", "width=1281", "pixel groups"}, SdpFault{"; depth=8", "", "depth"},
                      SdpFault{"depth=8", "depth=10", "10"}, SdpFault{"depth=8", "depth=8; interlace", "Interlaced"},
                      SdpFault{"depth=8", "depth=8; exactframerate=fast", "frame rate"}));

TEST(Y4mHeaderTest, ReadsTheTagsFfmpegWritesAndTheFrameHeaders)
{
    Y4mHeader header;
    const std::string text = "YUV4MPEG2 W640 H480 F25:1 Ip A1:1 C420jpeg XYSCSS=420JPEG\nFRAME\n";
    ASSERT_EQ(header.Parse(text), "");
    EXPECT_EQ(header.width, 640);
    EXPECT_EQ(header.height, 480);
    // Durations are in units of 100 ns: 10,000,000 / 25 = 400,000.
    EXPECT_EQ(header.FrameDuration(), 400000);
    EXPECT_EQ(header.interlace, 'p');
    EXPECT_EQ(header.aspectNumerator, 1);
    EXPECT_EQ(header.layout, RawLayout::IYUV);
    // The length counts the header's own line feed, so it is the offset of the first frame header.
    // The 6 taken off is "FRAME" and its line feed.
    EXPECT_EQ(header.length, text.size() - 6);
    EXPECT_EQ(Y4mFrameHeaderLength("FRAME\nxyz"), 6u);
    // Parameters after FRAME count towards the length: 5 for the word, 5 for " Ixyz", 5 for "
    // Xa=b" and 1 for the line feed make 16. The bytes behind the line feed are not counted.
    EXPECT_EQ(Y4mFrameHeaderLength("FRAME Ixyz Xa=b\n.."), 16u);
    // A result of 0 means no usable frame header: here another word that merely begins with FRAME,
    // then one without a line feed, then one whose line feed comes too late.
    EXPECT_EQ(Y4mFrameHeaderLength("FRAMES\n"), 0u);
    EXPECT_EQ(Y4mFrameHeaderLength("FRAME"), 0u);
    EXPECT_EQ(Y4mFrameHeaderLength("FRAME " + std::string(2000, 'x') + "\n"), 0u);
}

// One header line without its line feed, which the test adds. Rows with a problem return before
// layout and roundedRate are compared, so those two values are only fillers there.
struct Y4mCase {
    const char* header;
    const char* problem; // empty: plays
    RawLayout layout;
    int roundedRate;
};

class Y4mTableTest : public ::testing::TestWithParam<Y4mCase> {};

TEST_P(Y4mTableTest, ColourSpacesRatesAndFaults)
{
    const Y4mCase c = GetParam();
    Y4mHeader header;
    const std::string message = header.Parse(std::string(c.header) + "\n");
    if (*c.problem) {
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        return;
    }
    ASSERT_EQ(message, "");
    EXPECT_EQ(header.layout, c.layout);
    // The rate is brought to a whole number within 1 to 30: 30000:1001 is about 29.97 and gives
    // 30, 60:1 is cut to 30, and 1:2 is raised to 1.
    EXPECT_EQ(header.RoundedRate(1, 30), c.roundedRate);
}

// The first row has no C tag and still reads as IYUV, so 4:2:0 is the default. The 3x3 row shows
// that odd sizes are accepted in a header. F25:0 has a zero denominator and is refused like a
// missing rate.
INSTANTIATE_TEST_SUITE_P(Headers, Y4mTableTest,
                         ::testing::Values(Y4mCase{"YUV4MPEG2 W2 H2 F30000:1001", "", RawLayout::IYUV, 30},
                                           Y4mCase{"YUV4MPEG2 W2 H2 F60:1 C420mpeg2", "", RawLayout::IYUV, 30},
                                           Y4mCase{"YUV4MPEG2 W2 H2 F1:2 C420paldv", "", RawLayout::IYUV, 1},
                                           Y4mCase{"YUV4MPEG2 W3 H3 F15:1 C420", "", RawLayout::IYUV, 15},
                                           Y4mCase{"YUV4MPEG2 W2 H2 F25:1 Cmono", "", RawLayout::Y800, 25},
                                           Y4mCase{"YUV4MPEG2 W2 H2 F25:1 C444", "C444", RawLayout::IYUV, 0},
                                           Y4mCase{"YUV4MPEG2 W2 H2 F25:1 C422p10", "C422p10", RawLayout::IYUV, 0},
                                           Y4mCase{"YUV4MPEG2 H2 F25:1", "W and H", RawLayout::IYUV, 0},
                                           Y4mCase{"YUV4MPEG2 W2 H2", "(F)", RawLayout::IYUV, 0},
                                           Y4mCase{"YUV4MPEG2 W2 H2 F25:0", "(F)", RawLayout::IYUV, 0},
                                           Y4mCase{"YUV4MPEG2 W5000 H2 F25:1", "4096", RawLayout::IYUV, 0},
                                           Y4mCase{"YUV4MPEG2 Wx H2 F25:1", "W and H", RawLayout::IYUV, 0},
                                           Y4mCase{"YUV4MPEG W2 H2 F25:1", "YUV4MPEG2 header", RawLayout::IYUV, 0}));

TEST(Y4mHeaderTest, AHeaderWithoutItsLineFeedIsRefused)
{
    Y4mHeader header;
    EXPECT_NE(header.Parse("YUV4MPEG2 W2 H2 F25:1").find("does not end"), std::string::npos);
    // This header does have its line feed, but more than 2000 bytes in. It gets the same message
    // as one with none, so the search for the end is bounded.
    EXPECT_NE(header.Parse("YUV4MPEG2 " + std::string(2000, 'X') + "\n").find("does not end"), std::string::npos);
}

class DescribedStreamDlgTest : public ::testing::Test {
protected:
    // The dialog keeps its typed values in the profile file. Removing it before and after each
    // test keeps one test's values from becoming another's starting values.
    void SetUp() override { QFile::remove(profile_store::FilePath()); }
    void TearDown() override { QFile::remove(profile_store::FilePath()); }
    QString Write(const QString& name, const QByteArray& bytes) { return test_env::WriteFile(m_dir, name, bytes); }

    QTemporaryDir m_dir;
    MessageBoxRecorder m_boxes;
};

TEST_F(DescribedStreamDlgTest, AnRtpNameTakesTheTypedLayoutAndRefusesY800AndOddSizes)
{
    struct Case {
        int fourCCIndex;
        int width;
        int height;
        const char* refusal; // empty: accepted
    };
    // Index 2 is Y800 and is refused at any size here. Index 1 is 4:2:0, which halves chroma both
    // ways, so 241 lines are refused. Index 3 needs only an even width: 321x240 is refused but
    // 320x241 passes.
    for (const Case c : {Case{3, 320, 240, ""}, Case{1, 320, 240, ""}, Case{0, 320, 240, ""}, Case{2, 320, 240, "Y800"},
                         Case{3, 321, 240, "even width"}, Case{1, 320, 241, "even height"}, Case{3, 320, 241, ""}}) {
        // The recorder gathers boxes over the whole loop, so each case compares against the count
        // it started with.
        const std::size_t before = m_boxes.Texts().size();
        CRawVideoDlg dlg;
        dlg.OnInitDialog();
        dlg.m_strFileName = QStringLiteral("RTP:5004");
        dlg.m_nFourCCIndex = c.fourCCIndex;
        dlg.m_nWidth = c.width;
        dlg.m_nHeight = c.height;
        dlg.OnFileNameChange();
        EXPECT_EQ(dlg.m_strSizeText, QStringLiteral("Get data from RTP stream, port:5004"));
        dlg.OnOkButton();
        if (*c.refusal) {
            ASSERT_EQ(m_boxes.Texts().size(), before + 1);
            EXPECT_TRUE(m_boxes.Texts().back().contains(QLatin1String(c.refusal)))
                << m_boxes.Texts().back().toStdString();
            EXPECT_EQ(dlg.Result(), -1);
            continue;
        }
        EXPECT_EQ(m_boxes.Texts().size(), before);
        EXPECT_EQ(dlg.Result(), IDOK);
        const RawVideoSettings s = dlg.Settings();
        EXPECT_EQ(s.source, FrameSource::Rtp);
        EXPECT_EQ(s.port, 5004);
        EXPECT_EQ(s.width, c.width);
    }
    CRawVideoDlg dlg;
    dlg.OnInitDialog();
    // The prefix is accepted in lower case as well as in the upper case used above. Port 0 is just
    // below the valid range.
    dlg.m_strFileName = QStringLiteral("rtp:0");
    dlg.OnOkButton();
    EXPECT_EQ(m_boxes.Texts().back(), QStringLiteral("Port range need to be within 1-65535"));
}

TEST_F(DescribedStreamDlgTest, AnSdpFileBringsItsStreamBeyondTheTypedBoundsAndItsFaultsAreNamed)
{
    // The upper-case extension must be recognised too. QByteArray::replace changes every
    // occurrence, unlike the Replace helper, but each number occurs once in the sample.
    const QString sdp = Write(QStringLiteral("stream.SDP"),
                              QByteArray(kFfmpegSdp).replace("1280", "1920").replace("720", "1080"));
    CRawVideoDlg dlg;
    dlg.OnInitDialog();
    dlg.m_strFileName = sdp;
    dlg.m_nFourCCIndex = 2; // the description's sampling wins over the typed layout
    dlg.OnOkButton();
    ASSERT_EQ(dlg.Result(), IDOK) << (m_boxes.Texts().empty() ? "" : m_boxes.Texts()[0].toStdString());
    const RawVideoSettings s = dlg.Settings();
    EXPECT_EQ(s.source, FrameSource::Rtp);
    EXPECT_EQ(s.port, 47001);
    EXPECT_EQ(s.width, 1920);
    EXPECT_EQ(s.height, 1080);
    EXPECT_EQ(s.fourCC, QStringLiteral("YUY2"));
    EXPECT_EQ(s.fps, 15) << "no rate in the description: the typed one caps the stream";
    // The typed values stay what the profile keeps.
    EXPECT_EQ(profile_store::GetInt(QStringLiteral("RawVideoDlg"), QStringLiteral("Width"), 0), 320);

    const QString broken = Write(QStringLiteral("broken.sdp"), QByteArray(kFfmpegSdp).replace("; depth=8", ""));
    CRawVideoDlg refused;
    refused.OnInitDialog();
    refused.m_strFileName = broken;
    refused.OnOkButton();
    EXPECT_EQ(refused.Result(), -1);
    // Exactly one box in total also shows that the first dialog was accepted without any message.
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_boxes.Texts()[0], QStringLiteral("The a=fmtp line gives no depth."));
}

TEST_F(DescribedStreamDlgTest, BrowsingAY4mFileFillsTheFieldsAndOkPlaysItByItsHeader)
{
    // The frame header has no pixel data behind it, and OK still accepts the file: the stream
    // header is enough at this point.
    const QString y4m = Write(QStringLiteral("clip.y4m"), "YUV4MPEG2 W1280 H720 F50:1 C420jpeg\nFRAME\n");
    // Answers the file dialog with this path while the object is in scope. The lambda holds y4m by
    // reference, so y4m has to be declared first and outlive the chooser.
    file_dialog::ScopedChooser chooser([&](const CFileDialog&) { return std::optional<QString>(y4m); });
    CRawVideoDlg dlg;
    dlg.OnInitDialog();
    dlg.OnBrowse();
    EXPECT_EQ(dlg.m_nFourCCIndex, 1);
    EXPECT_EQ(dlg.m_nWidth, 1280);
    EXPECT_EQ(dlg.m_nHeight, 720);
    EXPECT_EQ(dlg.m_nFps, 30) << "the rate field keeps 1..30";
    dlg.OnOkButton();
    ASSERT_EQ(dlg.Result(), IDOK) << (m_boxes.Texts().empty() ? "" : m_boxes.Texts()[0].toStdString());
    const RawVideoSettings s = dlg.Settings();
    EXPECT_EQ(s.source, FrameSource::Y4m);
    EXPECT_EQ(s.width, 1280);
    // 10,000,000 / 50 = 200,000, so the settings carry 50 frames per second although the rate
    // field shows 30.
    EXPECT_EQ(s.frameDuration, 200000) << "the header's own rate plays";
    EXPECT_EQ(s.fourCC, QStringLiteral("IYUV(I420)"));

    // A typed name of a file whose colour space does not play is named at OK.
    const QString other = Write(QStringLiteral("c444.y4m"), "YUV4MPEG2 W64 H64 F25:1 C444\n");
    CRawVideoDlg typed;
    typed.OnInitDialog();
    typed.m_strFileName = other;
    typed.OnOkButton();
    EXPECT_EQ(typed.Result(), -1);
    // Stops the test before back() would be called on an empty list.
    ASSERT_FALSE(m_boxes.Texts().empty());
    EXPECT_TRUE(m_boxes.Texts().back().contains(QLatin1String("C444")));
}

TEST(DescribedStreamTest, AFifoNamedLikeADescriptionIsNotWaitedOn)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.sdp"));
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // If the file were opened that way, the test would hang rather than fail.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    std::string bytes;
    EXPECT_FALSE(ReadFileHead(fifo, 100, bytes));
    RawVideoSettings settings;
    settings.fileName = fifo;
    // The .sdp name leads to the description being read, and the failure comes back as text for
    // the caller to show.
    EXPECT_TRUE(DescribeStream(settings).startsWith(QLatin1String("Can not read file")));
}
} // namespace

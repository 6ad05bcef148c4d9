// RTP raw video from GStreamer and ffmpeg: every frame that arrives holds the sender's frame to
// the byte, losses made by GStreamer are counted and show only earlier frames' pixels, and a
// YUV4MPEG2 file ffmpeg writes shows the picture ffmpeg draws of it.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <set>

#include "platform/framework/MessageBox.h"
#include "platform/media/render/SoftwareScaler.h"
#include "simulator/DescribedStream.h"
#include "simulator/RawFrameConverter.h"
#include "tests/simulator/RtpTestSupport.h"
#include "tests/support/ImageMeasures.h"
#include "tests/support/PeerTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened reads as empty, so a caller looking for some content in it fails at
// its own check.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The YUY2 frame the simulator must show for a raw UYVY or I420 frame.
Bytes ToYuy2(const std::uint8_t* frame, const RawFrameLayout& layout, bool uyvy)
{
    // Both source formats end as YUY2, 2 bytes a pixel, because that is what the pin delivers for
    // either of them.
    Bytes out(layout.Yuy2Size());
    if (uyvy) {
        // UYVY and YUY2 differ only in the order within each byte pair, so the layout passed for
        // UYVY is the YUY2 one of the same size.
        for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
            out[i] = frame[i + 1];
            out[i + 1] = frame[i];
        }
    } else {
        // The planar case goes through the simulator's own converter, so a mismatch in the peer
        // tests points at the transport and not at a different way of converting.
        ConvertRawFrameToYUY2(out.data(), frame, layout);
    }
    return out;
}

// Lets a test remember a frame as 8 bytes: 300 YUY2 frames of 1280 x 720 would take 552,960,000.
// Its values are compared only with each other within a run, so both sides must use this function
// over the same number of bytes. The product wraps modulo 2^64, as unsigned arithmetic does.
std::uint64_t Fnv(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}

// The hashes of the frames of a raw file as the simulator must show them; the file is removed.
std::set<std::uint64_t> HashFrames(const QString& path, const RawFrameLayout& layout, bool uyvy, int count)
{
    // Equal frames fall together, so the set may hold fewer hashes than count. It tells whether a
    // frame was ever sent, not in which order.
    std::set<std::uint64_t> hashes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return hashes;
    for (int k = 0; k < count; ++k) {
        const QByteArray frame = file.read(static_cast<qint64>(layout.FrameSize()));
        // A file shorter than count frames gives an empty set instead of a partial one, so the
        // callers' checks on the set's size stop the test.
        if (static_cast<std::size_t>(frame.size()) != layout.FrameSize())
            return {};
        const Bytes yuy2 = ToYuy2(reinterpret_cast<const std::uint8_t*>(frame.constData()), layout, uyvy);
        hashes.insert(Fnv(yuy2.data(), yuy2.size()));
    }
    // Closed before it is removed, since Windows does not delete a file that is still open in this
    // way.
    file.close();
    QFile::remove(path);
    return hashes;
}

// Common ground of the tests with outside programs: where the programs are, a temporary folder
// that goes with the test, and a count of the frames delivered. GoogleTest makes a new fixture for
// each test, so the count starts at 0 every time.
class RtpPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty path means that the program was not found; the tests then skip themselves and
        // do not fail.
        gst = peer_test::FindProgram("gst-launch-1.0");
        ffmpeg = peer_test::FindProgram("ffmpeg");
    }
    // Takes the frames as they complete until the sender ends and none came for a second;
    // check is run on each delivered sample.
    void Drain(rtp_test::RtpPlayback& playback, peer_test::Child& sender, const std::function<void(const BYTE*)>& check)
    {
        for (;;) {
            ComPtr<IMediaSample> sample;
            // The sample is local to one turn of the loop, so it is released before the next wait
            // and its buffer can be filled again.
            if (playback.NextFrame(sample, 1000)) {
                BYTE* data = nullptr;
                sample->GetPointer(&data);
                check(data);
                ++delivered;
                continue;
            }
            // Asked only after a second without a frame. Asking earlier would leave out frames
            // that were still on their way when the sender ended.
            if (sender.Finished())
                return;
        }
    }

    // Drains the frames of a run that must be clean: the sender ends well, no packet is lost or
    // malformed, no frame concealed, over 100 frames come, each one of known (hashed over
    // frameBytes). The source's totals.
    SourceStatistics ExpectCleanRun(rtp_test::RtpPlayback& playback, peer_test::Child& sender,
                                    const std::set<std::uint64_t>& known, std::size_t frameBytes)
    {
        int unknown = 0;
        // The hash runs over frameBytes bytes of the sample, which must be the YUY2 size that the
        // known hashes were made with. Any wrong byte in a frame makes its hash miss the set.
        Drain(playback, sender, [&](const BYTE* data) { unknown += known.count(Fnv(data, frameBytes)) == 0; });
        EXPECT_EQ(sender.ExitCode(), 0) << sender.Errors().toStdString();
        const SourceStatistics totals = playback.Statistics();
        EXPECT_EQ(totals.packetsLost, 0u);
        EXPECT_EQ(totals.packetsMalformed, 0u);
        EXPECT_EQ(totals.framesConcealed, 0u);
        // Guards the check below: with few or no frames delivered, finding no unknown one would
        // prove little. It counts frames handed to the test, while framesComplete counts those
        // assembled.
        EXPECT_GT(delivered, 100);
        EXPECT_EQ(unknown, 0) << "frames unlike any the sender sent";
        return totals;
    }

    QString gst, ffmpeg;
    QTemporaryDir dir;
    int delivered = 0;
    // Answers every message box with OK, so a failure that opens one does not leave the run
    // waiting for a user.
    message_box::ScopedHandler boxes{[](const QString&, const QString&, unsigned) { return IDOK; }};
};

struct GstCase {
    const char* gstFormat;
    const char* fourCC;
};

std::string GstCaseName(const testing::TestParamInfo<GstCase>& param) { return param.param.gstFormat; }

// Joins the shared fixture with a parameter: what GStreamer is told to send, and the name by which
// the simulator is told to expect it.
class GstSenderTest : public RtpPeerTest, public ::testing::WithParamInterface<GstCase> {};

TEST_P(GstSenderTest, ThreeHundredFramesArriveEachTheSourceFrameExactly)
{
    if (gst.isEmpty())
        GTEST_SKIP() << "gst-launch-1.0 is not installed";
    const GstCase c = GetParam();
    const bool uyvy = std::string(c.gstFormat) == "UYVY";
    const QString caps = QStringLiteral("video/x-raw,format=%1,width=1280,height=720,framerate=30/1").arg(c.gstFormat);
    // The source frames themselves (the pattern's noise box changes from frame to frame).
    const QString all = dir.filePath(QStringLiteral("frames.raw"));
    // This run writes the frames to a file with no pacing. The comparison rests on the second run
    // below drawing the same 300 frames from the same pattern and caps.
    ASSERT_EQ(peer_test::Run(gst, {"-q", "videotestsrc", "pattern=smpte", "num-buffers=300", "!", caps, "!", "filesink",
                                   QStringLiteral("location=%1").arg(all)}),
              0);
    // UYVY takes the YUY2 layout because the frame size is the same, 1,843,200 bytes; HashFrames
    // is told separately to swap the bytes.
    const RawFrameLayout layout{uyvy ? RawLayout::YUY2 : RawLayout::IYUV, 1280, 720};
    const std::set<std::uint64_t> frames = HashFrames(all, layout, uyvy, 300);
    // If all frames were alike, a frame shown with parts of another could not be told from a right
    // one. This also catches the empty set of a failed read.
    ASSERT_GE(frames.size(), 2u);

    const unsigned port = test_env::FreeUdpPort();
    rtp_test::RtpPlayback playback;
    // The receiver listens before the sender starts. UDP keeps nothing for a late listener, and
    // the first frame would otherwise come incomplete.
    ASSERT_EQ(playback.Start(rtp_test::RtpPlayback::Settings(port, c.fourCC, 1280, 720)), S_OK);
    // With is-live=true the frames are made in real time, so 300 frames at 30 a second take about
    // ten seconds and do not arrive in one burst.
    peer_test::Child sender(gst,
                            {"-q", "videotestsrc", "pattern=smpte", "num-buffers=300", "is-live=true", "!", caps, "!",
                             "rtpvrawpay", "!", "udpsink", "host=127.0.0.1", QStringLiteral("port=%1").arg(port)});
    ASSERT_TRUE(sender.Started());
    const SourceStatistics totals = ExpectCleanRun(playback, sender, frames, layout.Yuy2Size());
    // Every frame sent must have been assembled, even if fewer were handed on to the test.
    EXPECT_EQ(totals.framesComplete, 300u);
}

INSTANTIATE_TEST_SUITE_P(Samplings, GstSenderTest,
                         ::testing::Values(GstCase{"UYVY", "YUY2"}, GstCase{"I420", "IYUV(I420)"}), GstCaseName);

TEST_F(RtpPeerTest, PacketsGStreamerDropsAreCountedAndLostLinesShowOnlyEarlierFrames)
{
    if (gst.isEmpty())
        GTEST_SKIP() << "gst-launch-1.0 is not installed";
    // Frame k: every pixel group Y = 20 + k, Cb = 40 + k, Cr = 60 + k.
    constexpr int kFrames = 90, kWidth = 640, kHeight = 480;
    const QString raw = dir.filePath(QStringLiteral("frames.uyvy"));
    {
        // The braces around this block close the file, and so write out its last bytes, before
        // GStreamer opens it.
        QFile file(raw);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray frame(kWidth * kHeight * 2, 0);
        for (int k = 0; k < kFrames; ++k) {
            for (int i = 0; i < frame.size(); i += 4) {
                // The order is Cb, Y, Cr, Y. With k up to 89 the largest value is 149, so none
                // overflows a byte, and luma starts at 20, so no group sent can be taken for
                // black, whose luma is 16.
                frame[i] = static_cast<char>(40 + k);
                frame[i + 1] = static_cast<char>(20 + k);
                frame[i + 2] = static_cast<char>(60 + k);
                frame[i + 3] = static_cast<char>(20 + k);
            }
            file.write(frame);
        }
    }
    const unsigned port = test_env::FreeUdpPort();
    rtp_test::RtpPlayback playback;
    ASSERT_EQ(playback.Start(rtp_test::RtpPlayback::Settings(port, "YUY2", kWidth, kHeight)), S_OK);
    // The element that drops packets stands after the payloader, so the sequence numbers are
    // already given and each drop leaves a gap that the receiver can count.
    peer_test::Child sender(gst, {"-q", "filesrc", QStringLiteral("location=%1").arg(raw), "!", "rawvideoparse",
                                  "format=uyvy", QStringLiteral("width=%1").arg(kWidth),
                                  QStringLiteral("height=%1").arg(kHeight), "framerate=30/1", "!", "rtpvrawpay", "!",
                                  "identity", "drop-probability=0.01", "!", "udpsink", "host=127.0.0.1",
                                  QStringLiteral("port=%1").arg(port)});
    ASSERT_TRUE(sender.Started());
    int newest = -1, foreign = 0, older = 0;
    Drain(playback, sender, [&](const BYTE* data) {
        // The highest frame number found in this picture. Concealed lines may carry lower ones, so
        // it is the newest group that tells which frame this is.
        int top = -1;
        for (int i = 0; i < kWidth * kHeight * 2; i += 4) {
            const int k = data[i] - 20;
            // Lines lost before any frame had covered them are still black. They are passed over
            // here, as luma 16 would otherwise give k = -4 and count as foreign.
            const bool black = data[i] == 16 && data[i + 1] == 128 && data[i + 2] == 16 && data[i + 3] == 128;
            if (black)
                continue;
            // The first luma byte gives k, and the other three must agree with it. For k = 5 the
            // group reads 25, 45, 25, 65; a group mixed from two frames fails.
            if (k < 0 || k >= kFrames || data[i + 1] != 40 + k || data[i + 2] != 20 + k || data[i + 3] != 60 + k) {
                ++foreign;
                continue;
            }
            top = std::max(top, k);
        }
        // Compared before newest is raised, so a picture whose newest group is older than one
        // already seen is counted. The same number again is allowed.
        older += top < newest;
        newest = std::max(newest, top);
    });
    EXPECT_EQ(sender.ExitCode(), 0) << sender.Errors().toStdString();
    EXPECT_EQ(foreign, 0) << "pixel groups of no frame sent";
    EXPECT_EQ(older, 0) << "a frame handed on after a newer one";
    EXPECT_EQ(newest, kFrames - 1);
    const SourceStatistics t = playback.Statistics();
    // What was sent is not reported by the sender; it is taken as the packets that came plus those
    // counted lost.
    const double sent = static_cast<double>(t.packets + t.packetsLost);
    // The standard deviation of a binomial count with p = 0.01. For 40,000 packets it is about 20,
    // so the check below would accept 400 losses give or take 60.
    const double sigma = std::sqrt(sent * 0.01 * 0.99);
    RecordProperty("packets_lost", std::to_string(t.packetsLost));
    EXPECT_NEAR(static_cast<double>(t.packetsLost), 0.01 * sent, 3 * sigma) << t.packets << " packets came";
    EXPECT_GT(t.framesConcealed, 0u);
    // Concealed frames are a part of the complete ones, so their number can never be the larger.
    EXPECT_LE(t.framesConcealed, t.framesComplete);
    EXPECT_EQ(t.packetsMalformed, 0u);
}

TEST_F(RtpPeerTest, FramesFfmpegSendsPlayThroughTheDescriptionItWrites)
{
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    constexpr int kFrames = 300;
    const RawFrameLayout layout{RawLayout::YUY2, 1280, 720};
    // ffmpeg's own frames, as the simulator must show them.
    const QString raw = dir.filePath(QStringLiteral("testsrc2.uyvy"));
    ASSERT_EQ(peer_test::Run(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30", "-frames:v",
                                      QString::number(kFrames), "-pix_fmt", "uyvy422", "-f", "rawvideo", raw}),
              0);
    const std::set<std::uint64_t> frames = HashFrames(raw, layout, true, kFrames);
    // The picture must change nearly every frame, or the comparison by set would accept too much.
    // A failed read, which gives an empty set, stops here too.
    ASSERT_GT(frames.size(), 250u);
    const unsigned port = test_env::FreeUdpPort();
    const QString sdp = dir.filePath(QStringLiteral("s.sdp"));
    // Both runs share these arguments, so the description written by the first also fits the
    // second. They differ in the number of frames and in -re, which makes ffmpeg read its input at
    // the frame rate instead of as fast as it can.
    const auto senderArguments = [&](int frameCount, bool realTime) {
        QStringList arguments{"-v", "error"};
        if (realTime)
            arguments << "-re";
        arguments << "-f"
                  << "lavfi"
                  << "-i"
                  << "testsrc2=size=1280x720:rate=30"
                  << "-frames:v" << QString::number(frameCount) << "-pix_fmt"
                  << "uyvy422"
                  << "-c:v"
                  << "rawvideo"
                  << "-f"
                  << "rtp"
                  << "-sdp_file" << sdp << QStringLiteral("rtp://127.0.0.1:%1?pkt_size=1400").arg(port);
        return arguments;
    };
    // A first run writes the description, so the source listens before the stream it checks
    // begins: a slow start would otherwise meet the first frame half sent.
    ASSERT_EQ(peer_test::Run(ffmpeg, senderArguments(1, false)), 0);
    // The format parameters are where the description states sampling, width and height, so
    // without this line the rest of the test would have nothing to go by.
    ASSERT_TRUE(ReadAll(sdp).contains("a=fmtp"));
    RawVideoSettings settings;
    settings.fileName = sdp;
    settings.fourCC = QStringLiteral("IYUV(I420)"); // the description's sampling wins
    // Size and sampling are set wrong on purpose: only if DescribeStream replaces them can the
    // 1280 x 720 frames match below.
    settings.width = 320;
    settings.height = 240;
    settings.fps = 30;
    // An empty string means success; otherwise it would hold the message, which the failed
    // comparison then prints.
    ASSERT_EQ(DescribeStream(settings), QString());
    ASSERT_EQ(settings.port, static_cast<int>(port));
    rtp_test::RtpPlayback playback;
    ASSERT_EQ(playback.Start(settings), S_OK);
    // The sender writes the description to the same path again, which no longer matters: the
    // settings were read from it above.
    peer_test::Child sender(ffmpeg, senderArguments(kFrames, true));
    ASSERT_TRUE(sender.Started());
    // Asks for 270 of the 300 frames, a looser bound than in the GStreamer test; lost, malformed
    // and concealed ones are already refused in ExpectCleanRun.
    EXPECT_GE(ExpectCleanRun(playback, sender, frames, layout.Yuy2Size()).framesComplete, 270u);
}

TEST_F(RtpPeerTest, AY4mClipFfmpegWritesShowsWhatFfmpegDrawsOfEachFrameAndLoops)
{
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const QString clip = dir.filePath(QStringLiteral("clip.y4m"));
    ASSERT_EQ(peer_test::Run(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25", "-frames:v",
                                      "50", "-pix_fmt", "yuv420p", clip}),
              0);
    // Nothing typed: the header gives everything.
    RawVideoSettings settings;
    settings.fileName = clip;
    settings.fourCC = QStringLiteral("YUY2");
    // Width, height and rate of 1 are placeholders that the checks on the pin's format below would
    // expose if the header did not replace them.
    settings.width = 1;
    settings.height = 1;
    settings.fps = 1;
    ASSERT_EQ(DescribeStream(settings), QString());
    HRESULT hr = E_FAIL;
    ComPtr<CPushSource> source = MakeCom<CPushSource>(settings, &hr);
    ASSERT_EQ(hr, S_OK);
    const VIDEOINFOHEADER& vih = source->Pin()->VideoInfo();
    ASSERT_EQ(vih.bmiHeader.biWidth, 640);
    ASSERT_EQ(vih.bmiHeader.biHeight, 480);
    // Frame times are in units of 100 ns: 25 frames a second give 10,000,000 / 25 = 400,000.
    EXPECT_EQ(vih.AvgTimePerFrame, 400000);
    ComPtr<CMemAllocator> allocator = MakeCom<CMemAllocator>();
    // A single buffer of one frame. It stands in for the allocator a connected pin would have, as
    // FillBuffer is called here without a graph.
    ALLOCATOR_PROPERTIES request{1, static_cast<LONG>(vih.bmiHeader.biSizeImage), 1, 0}, actual{};
    ASSERT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    // A DirectShow allocator gives out buffers only after Commit.
    ASSERT_EQ(allocator->Commit(), S_OK);
    // The first two frames, the last one, and then frame 50, which must be frame 0 again because
    // the clip has 50.
    for (const int n : {0, 1, 49, 50}) {
        const int frame = n % 50;
        const QString png = dir.filePath(QStringLiteral("f%1.png").arg(frame));
        // The select filter counts from 0. Its comma is escaped because a bare one would start the
        // next filter, and -y lets frame 0 be written a second time for n = 50.
        ASSERT_EQ(peer_test::Run(ffmpeg, {"-v", "error", "-y", "-i", clip, "-vf",
                                          QStringLiteral("select=eq(n\\,%1)").arg(frame), "-frames:v", "1", png}),
                  0);
        // Both pictures are brought to the same 32-bit format, so they can be compared pixel by
        // pixel.
        const QImage reference = QImage(png).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(reference.size(), QSize(640, 480));
        // Fill up to frame n (frames before it are read and dropped).
        static int filled = 0;
        ComPtr<IMediaSample> sample;
        // The count goes on from one n to the next: the four rounds fill frame 0, frame 1, frames
        // 2 to 49 and frame 50, which is 51 reads. Each n is larger than the one before, so every
        // round fills at least one sample.
        for (; filled <= n; ++filled) {
            // The only buffer must be given back first; GetBuffer would otherwise wait for it
            // without end.
            sample = nullptr;
            ASSERT_EQ(allocator->GetBuffer(sample.put(), nullptr, nullptr, 0), S_OK);
            ASSERT_EQ(source->Pin()->FillBuffer(sample.get()), S_OK);
        }
        BYTE* yuy2 = nullptr;
        sample->GetPointer(&yuy2);
        QImage shown(640, 480, QImage::Format_RGB32);
        SoftwareScaler scaler;
        ASSERT_TRUE(scaler.Convert(VideoFormat{FOURCC_YUY2, 640, 480}, yuy2, vih.bmiHeader.biSizeImage,
                                   RECT{0, 0, 640, 480}, shown.bits(), static_cast<int>(shown.bytesPerLine()), 640,
                                   480));
        const double psnr = image_test::Psnr(shown, reference);
        // Equality to the byte is not asked, since two programs may round the conversion to RGB
        // differently; a wrong frame or swapped chroma falls far below 40 dB.
        EXPECT_GE(psnr, 40.0) << "frame " << n << ": PSNR " << psnr << " dB";
    }
    allocator->Decommit();
    SourceStatistics totals;
    ASSERT_EQ(static_cast<ISourceStatistics*>(source.get())->GetStatistics(&totals), S_OK);
    // Reading frame 50 went past the end once, and that read counts like any other.
    EXPECT_EQ(totals.loops, 1u);
    EXPECT_EQ(totals.framesRead, 51u);
}

TEST(Y4mPlaybackTest, ATruncatedLastFrameIsNotShownAndFrameParametersAreSkipped)
{
    // Three 4 x 2 frames of one value each, the second with frame parameters, the third cut short.
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("cut.y4m"));
    {
        QFile file(clip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A 4 x 2 frame in 4:2:0 has 8 luma bytes and 2 of each chroma, 12 in all, after its FRAME
        // line.
        file.write("YUV4MPEG2 W4 H2 F25:1 Ip C420jpeg\n");
        file.write("FRAME\n" + QByteArray(8, 'a') + QByteArray(4, 'b'));
        file.write("FRAME Ip Xkey=value\n" + QByteArray(8, 'c') + QByteArray(4, 'd'));
        // Ten bytes of the twelve, so the second chroma plane is absent.
        file.write("FRAME\n" + QByteArray(8, 'e') + QByteArray(2, 'f'));
    }
    RawVideoSettings settings;
    settings.fileName = clip;
    settings.fourCC = QStringLiteral("YUY2");
    settings.width = settings.height = settings.fps = 1;
    ASSERT_EQ(DescribeStream(settings), QString());
    HRESULT hr = E_FAIL;
    ComPtr<CPushSource> source = MakeCom<CPushSource>(settings, &hr);
    ASSERT_EQ(hr, S_OK);
    ComPtr<CMemAllocator> allocator = MakeCom<CMemAllocator>();
    // Sixteen bytes are one 4 x 2 frame in YUY2.
    ALLOCATOR_PROPERTIES request{1, 16, 1, 0}, actual{};
    ASSERT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    std::string lumas;
    // Five fills over two whole frames pass the end twice. Were the cut frame shown, an "ef" would
    // appear in third place.
    for (int i = 0; i < 5; ++i) {
        ComPtr<IMediaSample> sample;
        ASSERT_EQ(allocator->GetBuffer(sample.put(), nullptr, nullptr, 0), S_OK);
        ASSERT_EQ(source->Pin()->FillBuffer(sample.get()), S_OK);
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        // The first two bytes of YUY2 are a luma and the first chroma, so each frame adds two
        // letters, such as "ab". They also show that reading took up again at the right byte after
        // the frame parameters.
        lumas += static_cast<char>(data[0]);
        lumas += static_cast<char>(data[1]);
    }
    allocator->Decommit();
    EXPECT_EQ(lumas, "abcdabcdab") << "luma and first chroma of each frame shown";
}

} // namespace

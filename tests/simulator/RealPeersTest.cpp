// Raw video from other tools: files written by ffmpeg play through the push source, files
// written by ffmpeg, GStreamer and vidmo-rawgen show the picture ffmpeg draws of them, and frames
// sent by ffmpeg and by GStreamer to the port arrive whole.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <netinet/in.h>
#include <unistd.h>
#include <vector>

#include "platform/framework/MessageBox.h"
#include "platform/media/graph/MemAllocator.h"
#include "platform/media/render/SoftwareScaler.h"
#include "simulator/PushSource.h"
#include "simulator/RawFrameLayout.h"
#include "simulator/UdpRecvSocket.h"
#include "tests/support/DebugLines.h"
#include "tests/support/ImageMeasures.h"
#include "tests/support/PeerTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ffmpeg's test pattern as raw frames.
bool WriteTestSource(const QString& ffmpeg, const QString& path, int width, int height, const char* pixelFormat,
                     int frames)
{
    return peer_test::Run(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i",
                                   QStringLiteral("testsrc=size=%1x%2:rate=15").arg(width).arg(height), "-frames",
                                   QString::number(frames), "-f", "rawvideo", "-pix_fmt", pixelFormat, path}) == 0;
}

// The push source playing a raw file at 15 frames per second, filling the samples of a committed
// allocator of one frame's size, as the graph would hand them to it.
class FilePlayback {
public:
    ~FilePlayback()
    {
        if (m_allocator)
            m_allocator->Decommit();
    }

    HRESULT Start(const QString& path, const char* fourCC, int width, int height)
    {
        RawVideoSettings settings;
        settings.fileName = path;
        settings.fourCC = QString::fromLatin1(fourCC);
        settings.width = width;
        settings.height = height;
        settings.fps = 15;
        HRESULT hr = E_FAIL;
        m_source = MakeCom<CPushSource>(settings, &hr);
        if (FAILED(hr))
            return hr;
        m_allocator = MakeCom<CMemAllocator>();
        ALLOCATOR_PROPERTIES request{1, static_cast<LONG>(SampleBytes()), 1, 0};
        ALLOCATOR_PROPERTIES actual{};
        hr = m_allocator->SetProperties(&request, &actual);
        return SUCCEEDED(hr) ? m_allocator->Commit() : hr;
    }
    // Bytes of a sample: the frame size the source's pin offers.
    std::size_t SampleBytes() const { return m_source->Pin()->VideoInfo().bmiHeader.biSizeImage; }
    // The next frame of the file, in a sample of the allocator.
    HRESULT Fill(ComPtr<IMediaSample>& sample)
    {
        const HRESULT hr = m_allocator->GetBuffer(sample.put(), nullptr, nullptr, 0);
        return FAILED(hr) ? hr : m_source->Pin()->FillBuffer(sample.get());
    }

private:
    ComPtr<CPushSource> m_source;
    ComPtr<CMemAllocator> m_allocator;
};

// A case that runs ffmpeg, skipped with the reason where it is not installed, with a folder of
// its own for the files.
template <class Case>
class FfmpegCaseTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ffmpeg = peer_test::FindProgram("ffmpeg");
        if (ffmpeg.isEmpty())
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    QString ffmpeg;
    QTemporaryDir dir;
};

struct FileCase {
    const char* pixelFormat;
    const char* fourCC;
    int width;
    int height;
};

class FfmpegFileTest : public FfmpegCaseTest<FileCase> {};

TEST_P(FfmpegFileTest, EveryFrameMatchesFfmpegsOwnAndTheFileLoops)
{
    const FileCase c = GetParam();
    const QString path = dir.filePath("testsrc.raw");
    constexpr int kFrames = 5;
    ASSERT_TRUE(WriteTestSource(ffmpeg, path, c.width, c.height, c.pixelFormat, kFrames));
    const QByteArray file = ReadAll(path);
    const RawFrameLayout layout{LayoutFromFourCC(std::string(c.fourCC).substr(0, 4)), c.width, c.height};
    ASSERT_EQ(static_cast<std::size_t>(file.size()), layout.FrameSize() * kFrames) << "frame-size rule differs";

    FilePlayback playback;
    ASSERT_EQ(playback.Start(path, c.fourCC, c.width, c.height), S_OK);
    ASSERT_EQ(playback.SampleBytes(), layout.Yuy2Size());
    const auto* raw = reinterpret_cast<const std::uint8_t*>(file.constData());
    for (int n = 0; n < kFrames + 1; ++n) {
        ComPtr<IMediaSample> sample;
        ASSERT_EQ(playback.Fill(sample), S_OK);
        BYTE* out = nullptr;
        sample->GetPointer(&out);
        const std::uint8_t* frame = raw + layout.FrameSize() * static_cast<std::size_t>(n % kFrames);
        if (layout.layout == RawLayout::YUY2) {
            ASSERT_TRUE(std::equal(frame, frame + layout.FrameSize(), out)) << "frame " << n;
            continue;
        }
        for (int r = 0; r < c.height; ++r) {
            for (int col = 0; col < c.width; ++col) {
                const std::size_t i = static_cast<std::size_t>(r) * c.width + col;
                const std::uint8_t* pixel = out + static_cast<std::size_t>(r) * layout.Yuy2RowBytes() + 2 * col;
                ASSERT_EQ(pixel[0], frame[i]) << "luma at " << r << "," << col << " of frame " << n;
                const std::size_t block = static_cast<std::size_t>(r / 2) * layout.ChromaWidth() + col / 2;
                const std::uint8_t chroma = layout.layout == RawLayout::Y800
                                                ? 128
                                                : frame[(col % 2 ? layout.VOffset() : layout.UOffset()) + block];
                ASSERT_EQ(pixel[1], chroma) << "chroma at " << r << "," << col << " of frame " << n;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FfmpegFileTest,
                         ::testing::Values(FileCase{"yuv420p", "IYUV(I420)", 176, 144},
                                           FileCase{"gray", "Y800(Y8/GREY)", 176, 144},
                                           FileCase{"yuyv422", "YUY2", 176, 144},
                                           FileCase{"yuv420p", "IYUV(I420)", 175, 143},
                                           FileCase{"yuyv422", "YUY2", 175, 143}));

// Where a frame comes from: written by ffmpeg or GStreamer from their test patterns, or by
// vidmo-rawgen; each then drawn by ffmpeg to a PNG as the reference picture.
enum class Writer { Ffmpeg, GStreamer, RawGen };

struct PictureCase {
    Writer writer;
    const char* pixelFormat; // ffmpeg's name of the layout
    const char* fourCC;
    int width;
    int height;
};

std::string PictureCaseName(const testing::TestParamInfo<PictureCase>& info)
{
    const PictureCase& c = info.param;
    const char* writer = c.writer == Writer::Ffmpeg ? "ffmpeg" : c.writer == Writer::GStreamer ? "gstreamer" : "rawgen";
    return std::string(writer) + "_" + c.pixelFormat + "_" + std::to_string(c.width) + "x" + std::to_string(c.height);
}

// Every size here gives 45 dB and more (the two programs round the colour matrix differently);
// rows taken 2 bytes short give a slanted green and magenta picture at about 3 dB.
constexpr double kSamePicturePsnr = 40.0;

class PeerPictureTest : public FfmpegCaseTest<PictureCase> {};

TEST_P(PeerPictureTest, ShowsTheSamePictureAsFfmpegDrawsOfTheFrame)
{
    const PictureCase c = GetParam();
    const QString raw = dir.filePath("frame.raw");
    const QString size = QStringLiteral("%1x%2").arg(c.width).arg(c.height);
    switch (c.writer) {
    case Writer::Ffmpeg:
        ASSERT_TRUE(WriteTestSource(ffmpeg, raw, c.width, c.height, c.pixelFormat, 1));
        break;
    case Writer::GStreamer: {
        const QString gst = peer_test::FindProgram("gst-launch-1.0");
        if (gst.isEmpty())
            GTEST_SKIP() << "gst-launch-1.0 is not installed";
        const QString caps = QStringLiteral("video/x-raw,format=%1,width=%2,height=%3")
                                 .arg(QString::fromLatin1(c.fourCC).left(4))
                                 .arg(c.width)
                                 .arg(c.height);
        ASSERT_EQ(peer_test::Run(gst, {"-q", "videotestsrc", "num-buffers=1", "pattern=smpte", "!", caps, "!",
                                       "filesink", QStringLiteral("location=%1").arg(raw)}),
                  0);
        break;
    }
    case Writer::RawGen: {
        const QString rawgen = peer_test::Tool("vidmo-rawgen");
        if (rawgen.isEmpty())
            GTEST_SKIP() << "vidmo-rawgen is not built in this build's tools folder";
        ASSERT_EQ(peer_test::Run(rawgen, {"--fourcc", QString::fromLatin1(c.fourCC).left(4), "--size", size, "--frames",
                                          "1", raw}),
                  0);
        break;
    }
    }
    const RawFrameLayout layout{LayoutFromFourCC(std::string(c.fourCC).substr(0, 4)), c.width, c.height};
    ASSERT_EQ(static_cast<std::size_t>(ReadAll(raw).size()), layout.FrameSize()) << "frame-size rule differs";
    // ffmpeg draws an odd-width frame with its chroma drifting by up to a pixel across the row
    // (it scales 88 chroma samples to 175 pixels), so the reference is its drawing of the
    // padded rows as whole pairs, the padding column then cut off: the same bytes, drawn exactly.
    const int drawnWidth = layout.layout == RawLayout::YUY2 ? 2 * layout.ChromaWidth() : c.width;
    const QString png = dir.filePath("frame.png");
    ASSERT_EQ(
        peer_test::Run(ffmpeg, {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", c.pixelFormat, "-s",
                                QStringLiteral("%1x%2").arg(drawnWidth).arg(c.height), "-i", raw, "-frames", "1", png}),
        0);
    const QImage reference = QImage(png).copy(0, 0, c.width, c.height);
    ASSERT_EQ(reference.size(), QSize(c.width, c.height));

    // The frame as the simulator delivers it, drawn as the software renderers draw it.
    FilePlayback playback;
    ASSERT_EQ(playback.Start(raw, c.fourCC, c.width, c.height), S_OK);
    ComPtr<IMediaSample> sample;
    ASSERT_EQ(playback.Fill(sample), S_OK);
    BYTE* yuy2 = nullptr;
    sample->GetPointer(&yuy2);
    QImage shown(c.width, c.height, QImage::Format_RGB32);
    SoftwareScaler scaler;
    ASSERT_TRUE(scaler.Convert(VideoFormat{FOURCC_YUY2, c.width, c.height}, yuy2,
                               static_cast<std::size_t>(sample->GetActualDataLength()), RECT{0, 0, c.width, c.height},
                               shown.bits(), static_cast<int>(shown.bytesPerLine()), c.width, c.height));
    sample = nullptr;

    const double psnr = image_test::Psnr(shown, reference.convertToFormat(QImage::Format_RGB32));
    RecordProperty("psnr_db", QString::number(psnr, 'f', 1).toStdString());
    EXPECT_GE(psnr, kSamePicturePsnr) << "PSNR " << psnr << " dB";
}

INSTANTIATE_TEST_SUITE_P(Writers, PeerPictureTest,
                         ::testing::Values(PictureCase{Writer::Ffmpeg, "yuyv422", "YUY2", 176, 144},
                                           PictureCase{Writer::Ffmpeg, "yuyv422", "YUY2", 175, 143},
                                           PictureCase{Writer::Ffmpeg, "yuv420p", "IYUV(I420)", 176, 144},
                                           PictureCase{Writer::GStreamer, "yuyv422", "YUY2", 176, 144},
                                           PictureCase{Writer::GStreamer, "yuyv422", "YUY2", 175, 143},
                                           PictureCase{Writer::RawGen, "yuyv422", "YUY2", 175, 143}),
                         PictureCaseName);

class UdpPeerTest : public ::testing::Test {
protected:
    std::vector<std::string> Lines() const { return m_debug.Lines(); }
    // Runs the sender while the receiver takes its datagrams; checks they came whole and that
    // the buffer holds one of the file's frames.
    void ReceiveWhole(const QString& program, const QStringList& arguments, unsigned port, const QByteArray& file)
    {
        constexpr int kFrameSize = 38016;
        CUdpRecvSocket receiver;
        ASSERT_TRUE(receiver.Init(port, kFrameSize));
        peer_test::Child sender(program, arguments);
        ASSERT_TRUE(sender.Started());
        peer_test::PumpUntil([&] { return sender.Finished(); }, 30000);
        // The last datagrams may still wait in the socket (and loopback may drop some).
        peer_test::PumpUntil([&] { return Lines().size() >= static_cast<std::size_t>(file.size() / kFrameSize); },
                             2000);
        ASSERT_EQ(sender.ExitCode(), 0) << sender.Errors().toStdString();
        const std::vector<std::string> lines = Lines();
        ASSERT_FALSE(lines.empty()) << "no datagram arrived";
        for (const std::string& line : lines)
            EXPECT_EQ(line.rfind("38016 bytes data from ", 0), 0u) << line;
        Bytes frame(kFrameSize);
        receiver.CopyFrame(frame.data());
        bool matches = false;
        for (qsizetype at = 0; at + kFrameSize <= file.size() && !matches; at += kFrameSize)
            matches = std::equal(frame.begin(), frame.end(),
                                 reinterpret_cast<const std::uint8_t*>(file.constData()) + at);
        EXPECT_TRUE(matches) << "the buffer holds no whole frame of the file";
    }

    QTemporaryDir m_dir;
    test_env::DebugLines m_debug;
    message_box::ScopedHandler m_boxes{[](const QString&, const QString&, unsigned) { return IDOK; }};
};

TEST_F(UdpPeerTest, FramesSentByFfmpegArriveWhole)
{
    const QString ffmpeg = peer_test::FindProgram("ffmpeg");
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const QString path = m_dir.filePath("frames.raw");
    ASSERT_TRUE(WriteTestSource(ffmpeg, path, 176, 144, "yuv420p", 5));
    const unsigned port = test_env::FreeUdpPort();
    // One datagram per frame: the packet size is the frame size; -re paces the frames.
    ReceiveWhole(ffmpeg,
                 {"-v", "error", "-re", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "176x144", "-r", "15", "-i",
                  path, "-c", "copy", "-f", "rawvideo", QStringLiteral("udp://127.0.0.1:%1?pkt_size=38016").arg(port)},
                 port, ReadAll(path));
}

TEST_F(UdpPeerTest, FramesSentByGStreamerArriveWhole)
{
    const QString gst = peer_test::FindProgram("gst-launch-1.0");
    const QString ffmpeg = peer_test::FindProgram("ffmpeg");
    if (gst.isEmpty() || ffmpeg.isEmpty())
        GTEST_SKIP() << "gst-launch-1.0 or ffmpeg (for the frames) is not installed";
    const QString path = m_dir.filePath("frames.raw");
    ASSERT_TRUE(WriteTestSource(ffmpeg, path, 176, 144, "yuv420p", 5));
    const unsigned port = test_env::FreeUdpPort();
    ReceiveWhole(gst,
                 {"-q", "filesrc", QStringLiteral("location=%1").arg(path), "blocksize=38016", "!", "udpsink",
                  "host=127.0.0.1", QStringLiteral("port=%1").arg(port), "sync=false"},
                 port, ReadAll(path));
}
} // namespace

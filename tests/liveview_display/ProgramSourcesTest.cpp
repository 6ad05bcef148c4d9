// The camera pane's statistics with the program's own sources (a capture device, the simulator
// playing a file, a UDP port and an RTP port), fed by senders whose losses are known, and the
// pane's RTP sender received by the simulator's own RTP receiver.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/resources/VidmoResources.h"
#include "app/resources/ids/Resource.h"
#include "catalogue/record/CameraItem.h"
#include "liveview/CameraView.h"
#include "liveview/SendVideoDialog.h"
#include "platform/framework/CmdUI.h"
#include "platform/framework/DatagramSender.h"
#include "platform/framework/File.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/ProfileStore.h"
#include "platform/framework/Resources.h"
#include "platform/framework/WinApp.h"
#include "platform/media/MediaPlatform.h"
#include "simulator/PushSource.h"
#include "tests/fakes/FakeV4l2System.h"
#include "tests/fakes/MemoryCameraSettings.h"
#include "tests/fakes/StatisticsSourceFilter.h"
#include "tests/liveview_display/CaptureFilterForTest.h"
#include "tests/simulator/RtpTestPackets.h"
#include "tests/simulator/RtpTestSupport.h"
#include "tests/support/DebugLines.h"
#include "tests/support/TestEnvironment.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr std::size_t kYuy2Bytes = kWidth * kHeight * 2;
using Bytes = std::vector<std::uint8_t>;

// A YUY2 frame whose every byte depends on its place and on index, so frames tell apart.
Bytes Yuy2Frame(int index)
{
    Bytes frame(kYuy2Bytes);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(16 + (i * 7 + i / 128 + 37 * static_cast<std::size_t>(index)) % 220);
    return frame;
}

// What a receiver of the pane's 4:2:2 stream makes of a YUY2 frame: the grabber keeps the
// chroma of each pair's odd row, which the sender puts on both rows of the pair.
Bytes ReceivedYuy2(const Bytes& yuy2)
{
    Bytes out = yuy2;
    const std::size_t row = kWidth * 2;
    for (int y = 0; y < kHeight; ++y)
        for (std::size_t x = 1; x < row; x += 2)
            out[static_cast<std::size_t>(y) * row + x] = yuy2[static_cast<std::size_t>(y | 1) * row + x];
    return out;
}

class ProgramSourcesTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterMediaPlatform();
        for (LANGID language : {LANG_ENGLISH_US, LANG_CHINESE_PRC})
            Resources::Install(VidmoResourceSet(language));
    }

    void SetUp() override
    {
        if (!test_env::HasRealDisplay())
            GTEST_SKIP() << "needs a real X server (run under Xvfb)";
        profile_store::SetLocation(QStringLiteral("Quarnel"), QStringLiteral("VidmoProgramSourcesTest"));
        QFile::remove(profile_store::FilePath());
        view = std::make_unique<CCameraView>();
        ASSERT_TRUE(view->Create(nullptr, 0, nullptr));
        view->GetSafeHwnd()->resize(kWidth * 4, kHeight * 4);
        view->GetSafeHwnd()->show();
        ASSERT_TRUE(test_env::PumpUntil([&] { return view->GetSafeHwnd()->isVisible(); }, 5000));
        ASSERT_TRUE(view->OnCmdMsg(ID_VIEW_VMR9, CN_COMMAND, nullptr, nullptr));
    }

    void TearDown() override
    {
        if (view && item && item->active)
            view->ViewCamera(*item);
        view.reset();
        item.reset();
    }

    void Play(CameraKind kind, ComPtr<IBaseFilter> filter)
    {
        item = std::make_unique<CameraItem>(kind);
        item->width = kWidth;
        item->height = kHeight;
        item->devicePath = L"/dev/video0";
        item->filter = std::move(filter);
        view->ViewCamera(*item);
        ASSERT_EQ(item->active, 1) << "the graph did not run";
    }

    // The simulator's source for settings, with the size of these tests' frames.
    static ComPtr<IBaseFilter> Simulator(RawVideoSettings settings)
    {
        settings.width = kWidth;
        settings.height = kHeight;
        if (settings.fps == 0)
            settings.fps = 30;
        HRESULT hr = E_FAIL;
        ComPtr<CPushSource> source = MakeCom<CPushSource>(settings, &hr);
        EXPECT_EQ(hr, S_OK);
        return SUCCEEDED(hr) ? ComPtr<IBaseFilter>(source.get()) : ComPtr<IBaseFilter>();
    }

    // The pane's description once the band's numbers have been laid out again.
    QString Description()
    {
        view->Outputs().Refresh();
        return view->GetSafeHwnd()->accessibleDescription();
    }

    // Waits until the pane's description holds line, laid out again as the band is.
    bool DescriptionShows(const QString& line)
    {
        return test_env::PumpUntil([&] { return Description().split(QLatin1Char('\n')).contains(line); }, 10000);
    }

    // Ends the session; its teardown line.
    std::string Stop()
    {
        test_env::DebugLines lines;
        view->ViewCamera(*item);
        EXPECT_EQ(item->active, 0);
        return lines.All();
    }

    static QString Line(UINT id) { return Resources::LoadString(id); }

    CWinApp app_{QStringLiteral("Vidmo")};
    message_box::ScopedHandler boxes_{[](const QString&, const QString&, unsigned) { return IDOK; }};
    // In place of the machine's devices and the profile's camera settings, outliving the session.
    MemoryCameraSettings store;
    FakeV4l2System system;
    std::unique_ptr<CameraItem> item;
    std::unique_ptr<CCameraView> view;
};

// A camera whose driver skips sequence numbers: the pane counts the frames it skipped.
TEST_F(ProgramSourcesTest, ACamerasSkippedSequenceNumbersAreTheDriversDroppedFrames)
{
    std::shared_ptr<FakeV4l2Device> camera = FakeV4l2System::MakeCamera("Fake Camera");
    system.Add("/dev/video0", camera);
    ComPtr<IBaseFilter> capture = MakeCaptureFilter("/dev/video0", "Fake Camera");
    ASSERT_TRUE(capture);
    // The entry asks for 320 x 240, which the camera offers in YUYV.
    item = std::make_unique<CameraItem>(CaptureDevice);
    item->width = 320;
    item->height = 240;
    item->devicePath = L"/dev/video0";
    item->filter = std::move(capture);
    view->ViewCamera(*item);
    ASSERT_EQ(item->active, 1);
    const Bytes frame(320 * 240 * 2, 0x80);
    // Sequence numbers 0, 1, 5 (three skipped), 6, 8 (one skipped).
    for (const std::uint32_t skip : {0u, 3u, 1u}) {
        camera->SkipSequence(skip);
        camera->PushFrame(frame);
        if (skip != 1)
            camera->PushFrame(frame);
        camera->WaitUntilServed();
    }
    EXPECT_TRUE(DescriptionShows(Line(IDS_STATS_CAMERA).arg(QStringLiteral("5"), QStringLiteral("4"))))
        << Description().toStdString();
    EXPECT_TRUE(Description().startsWith(QStringLiteral("/dev/video0  320x240 YUY2  30.00 fps")))
        << Description().toStdString();
    const std::string totals = Stop();
    EXPECT_NE(totals.find("camera delivered 5, driver dropped 4"), std::string::npos) << totals;
}

// The simulator playing a file of three frames: frames read and the times it wrapped.
TEST_F(ProgramSourcesTest, TheSimulatorsFileCountsTheFramesReadAndItsLoops)
{
    QTemporaryDir dir;
    RawVideoSettings settings;
    settings.fileName = dir.filePath(QStringLiteral("three.yuy2"));
    settings.fourCC = QStringLiteral("YUY2");
    {
        QFile file(settings.fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 3; ++i) {
            const Bytes frame = Yuy2Frame(i);
            file.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
        }
    }
    Play(CameraSimulator, Simulator(settings));
    const QRegularExpression fileLine(QStringLiteral("^file: (\\d+) frames read, loops: (\\d+)$"),
                                      QRegularExpression::MultilineOption);
    int read = 0, loops = 0;
    ASSERT_TRUE(test_env::PumpUntil(
        [&] {
            const QRegularExpressionMatch m = fileLine.match(Description());
            read = m.captured(1).toInt();
            loops = m.captured(2).toInt();
            return loops >= 2;
        },
        10000))
        << Description().toStdString();
    // The band reads its two numbers as the file is being read: at most one wrap apart.
    EXPECT_GE(read, 3 * loops);
    EXPECT_LE(read, 3 * loops + 4);
    // Stopped, the totals are still: every wrap is followed by the first frame's read.
    const std::string totals = Stop();
    const QRegularExpressionMatch m = QRegularExpression(
                                          QStringLiteral("file delivered (\\d+), read (\\d+), loops (\\d+)"))
                                          .match(QString::fromStdString(totals));
    ASSERT_TRUE(m.hasMatch()) << totals;
    const int finalRead = m.captured(2).toInt();
    EXPECT_EQ(m.captured(3).toInt(), (finalRead - 1) / 3) << totals;
    EXPECT_LE(m.captured(1).toInt(), finalRead) << totals;
    EXPECT_GE(m.captured(1).toInt(), finalRead - 1) << totals;
}

// A UDP port of one datagram a frame: the datagrams of another size are counted, not shown.
TEST_F(ProgramSourcesTest, AUdpPortCountsItsDatagramsAndThoseOfTheWrongSize)
{
    const unsigned port = test_env::FreeUdpPort();
    RawVideoSettings settings;
    settings.port = static_cast<int>(port);
    settings.fileName = QStringLiteral("udp:%1").arg(port);
    settings.fourCC = QStringLiteral("YUY2");
    Play(CameraSimulator, Simulator(settings));
    rtp_test::Sender sender(port);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(sender.Send(Yuy2Frame(i)));
        if (i == 1) {
            ASSERT_TRUE(sender.Send(Bytes(100, 0x10)));
        }
        if (i == 3) {
            ASSERT_TRUE(sender.Send(Bytes(kYuy2Bytes - 2, 0x10)));
        }
    }
    const QString bytes = QString::number(5 * kYuy2Bytes + 100 + kYuy2Bytes - 2);
    EXPECT_TRUE(DescriptionShows(Line(IDS_STATS_DATAGRAM).arg(QStringLiteral("7"), bytes, QStringLiteral("2"))))
        << Description().toStdString();
    const std::string totals = Stop();
    EXPECT_NE(totals.find("udp delivered "), std::string::npos) << totals;
    EXPECT_NE(totals.find("packets 7, bytes " + bytes.toStdString() + ", lost 0, malformed 2"), std::string::npos)
        << totals;
}

// An RTP sender that leaves out three packets, each in another frame: three lost, three frames
// shown with lines kept from the frame before.
TEST_F(ProgramSourcesTest, AnRtpPortCountsThePacketsTheSenderLeftOut)
{
    const unsigned port = test_env::FreeUdpPort();
    Play(CameraSimulator, Simulator(rtp_test::RtpPlayback::Settings(port, "YUY2", kWidth, kHeight)));
    rtp_test::Sender sender(port);
    constexpr int kFrames = 8;
    // Frame, packet: a middle packet, a frame's first and one near its end; never a marker.
    const std::vector<std::pair<int, std::size_t>> leftOut = {{1, 5}, {3, 0}, {6, 20}};
    std::uint16_t sequence = 100;
    std::size_t sent = 0, bytes = 0;
    for (int f = 0; f < kFrames; ++f) {
        // 4:2:2 on the wire: Cb Y0 Cr Y1 from YUY2's Y0 Cb Y1 Cr.
        Bytes wire = Yuy2Frame(f);
        for (std::size_t i = 0; i < wire.size(); i += 4)
            std::swap(wire[i], wire[i + 1]), std::swap(wire[i + 2], wire[i + 3]);
        const std::vector<rtp_test::Packet> packets = rtp_test::Packetize(wire, kWidth, kHeight, false, sequence,
                                                                          static_cast<std::uint32_t>(f * 3000), 64);
        ASSERT_EQ(packets.size(), 24u);
        sequence = static_cast<std::uint16_t>(sequence + packets.size());
        for (std::size_t p = 0; p < packets.size(); ++p) {
            if (std::find(leftOut.begin(), leftOut.end(), std::make_pair(f, p)) != leftOut.end())
                continue;
            ASSERT_TRUE(sender.Send(packets[p]));
            ++sent;
            bytes += packets[p].size();
        }
    }
    const QRegularExpression rtpLine(
        QStringLiteral("^rtp: (\\d+) packets, (\\d+) bytes, (\\d+) lost, (\\d+) malformed, "
                       "(\\d+) incomplete, jitter [0-9.]+ ms$"),
        QRegularExpression::MultilineOption);
    QRegularExpressionMatch m;
    EXPECT_TRUE(test_env::PumpUntil(
        [&] {
            m = rtpLine.match(Description());
            return m.captured(1).toULongLong() == sent;
        },
        10000))
        << Description().toStdString();
    EXPECT_EQ(m.captured(2).toULongLong(), bytes);
    EXPECT_EQ(m.captured(3).toInt(), 3);
    EXPECT_EQ(m.captured(4).toInt(), 0);
    EXPECT_EQ(m.captured(5).toInt(), 3);
    const std::string totals = Stop();
    EXPECT_NE(totals.find("rtp delivered "), std::string::npos) << totals;
    EXPECT_NE(totals.find(", lost 3, malformed 0, incomplete 3, "), std::string::npos) << totals;
}

// The pane's RTP sender to this machine, the simulator's RTP receiver on the port: every frame
// received is a frame the pane played, as 4:2:2 carries it, in the order played.
TEST_F(ProgramSourcesTest, TheSimulatorsRtpReceiverTakesThePanesSentFramesByteForByte)
{
    constexpr int kDistinct = 5;
    ComPtr<StatisticsSourceFilter> source = MakeCom<StatisticsSourceFilter>(kWidth, kHeight, 400000);
    std::vector<Bytes> expected;
    for (int i = 0; i < kDistinct; ++i) {
        source->frames.push_back(Yuy2Frame(i));
        expected.push_back(ReceivedYuy2(source->frames.back()));
    }
    const unsigned port = test_env::FreeUdpPort();
    rtp_test::RtpPlayback receiver;
    ASSERT_EQ(receiver.Start(rtp_test::RtpPlayback::Settings(port, "YUY2", kWidth, kHeight)), S_OK);
    Play(CaptureDevice, ComPtr<IBaseFilter>(source.get()));
    const SendVideoDialog::Started started = view->Outputs().StartSending(
        DatagramSender::Resolve("127.0.0.1", port).address);
    ASSERT_TRUE(started.error.isEmpty()) << started.error.toStdString();

    constexpr int kFrames = 12;
    std::vector<int> order;
    for (int i = 0; i < kFrames; ++i) {
        ComPtr<IMediaSample> sample;
        bool taken = false;
        ASSERT_TRUE(test_env::PumpUntil([&] { return taken || (taken = receiver.NextFrame(sample, 20)); }, 5000))
            << "frame " << i;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        ASSERT_EQ(static_cast<std::size_t>(sample->GetActualDataLength()), kYuy2Bytes);
        const auto found = std::find_if(expected.begin(), expected.end(), [&](const Bytes& frame) {
            return std::equal(frame.begin(), frame.end(), data);
        });
        ASSERT_NE(found, expected.end()) << "frame " << i << " is none the pane played";
        order.push_back(static_cast<int>(found - expected.begin()));
    }
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_EQ(order[i], (order[i - 1] + 1) % kDistinct) << "frame " << i;
    const SourceStatistics totals = receiver.Statistics();
    EXPECT_EQ(totals.packetsLost, 0u);
    EXPECT_EQ(totals.packetsMalformed, 0u);
    EXPECT_EQ(totals.framesConcealed, 0u);
    receiver.Stop();
    view->Outputs().StopSending();
}

} // namespace

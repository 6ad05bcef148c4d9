// The whole application under X, driven through its widgets from a fresh start: the simulator
// from a generated file and from a UDP sender with each renderer, stop and restart, a second
// dialog, a fake capture device beside it, New and closing while a camera plays.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/MainFrm.h"
#include "app/resources/ids/Resource.h"
#include "catalogue/VidmoDoc.h"
#include "liveview/CameraView.h"
#include "platform/base/DebugOutput.h"
#include "platform/framework/ProfileStore.h"
#include "platform/media/devices/PropertyFrame.h"
#include "simulator/RawVideoDlgTemplate.h"
#include "tests/fakes/FakeV4l2System.h"
#include "tests/fakes/TestPattern.h"
#include "tests/support/PeerTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/app/AppDriver.h"

namespace {
constexpr int kYv12 = 0;
constexpr int kYuy2 = 3;

// The tool of this build (VIDMO_BINARY_DIR, else the folder above the test program), or empty.
QString Tool(const char* name)
{
    const QByteArray binary = qgetenv("VIDMO_BINARY_DIR");
    const QString build = binary.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                                           : QString::fromLocal8Bit(binary);
    const QFileInfo info(QDir(build).filePath(QStringLiteral("tools/") + name));
    return info.isExecutable() ? info.canonicalFilePath() : QString();
}

class EndToEnd : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_files = std::make_unique<QTemporaryDir>();
        const QString rawgen = Tool("vidmo-rawgen");
        if (rawgen.isEmpty())
            return;
        for (const char* fourCC : {"YUY2", "YV12"})
            peer_test::Run(rawgen, {"--fourcc", fourCC, "--size", "176x144", "--frames", "30", RawFile(fourCC)});
    }
    static void TearDownTestSuite() { s_files.reset(); }

    static QString RawFile(const char* fourCC) { return s_files->filePath(QStringLiteral("bars-%1.raw").arg(fourCC)); }

    void SetUp() override
    {
        if (!test_env::HasRealDisplay())
            GTEST_SKIP() << "needs a real X server (run under Xvfb)";
        if (!QFile::exists(RawFile("YUY2")) || !QFile::exists(RawFile("YV12")))
            GTEST_SKIP() << "vidmo-rawgen is not built in this build's tools folder";
        // YUYV only: the view sets every format of the entry's size, the last one listed in force,
        // and the fake's generated frames are no real compressed pictures.
        m_camera = std::make_shared<FakeV4l2Device>("Fake Camera");
        m_camera->AddFormat({V4L2_PIX_FMT_YUYV, {{176, 144}, {320, 240}}, std::nullopt, {{1, 30}}});
        m_camera->AddControl({V4L2_CTRL_CLASS_USER | 1,
                              V4L2_CTRL_TYPE_CTRL_CLASS,
                              "User Controls",
                              0,
                              0,
                              0,
                              0,
                              V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_WRITE_ONLY,
                              {},
                              {},
                              0,
                              0});
        m_camera->AddControl(
            {V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", 0, 255, 1, 128, 0, {}, {}, 128, 0});
        m_camera->SetLiveFrames(true);
        m_system.Add("/dev/video0", m_camera);
        m_app = std::make_unique<AppDriver>();
        ASSERT_TRUE(m_app->Start());
    }

    void TearDown() override { m_app.reset(); }

    HTREEITEM Simulator() { return m_app->Find(QStringLiteral("Camera Simulator")); }
    HTREEITEM Device() { return m_app->Find(QStringLiteral("Fake Camera")); }

    // View Camera on the simulator from its menu, answering a dialog with input if one opens.
    MenuState ViewSimulator(std::optional<DialogInput> input = std::nullopt)
    {
        m_app->AnswerDialogs(input ? AppDriver::Fill(input) : nullptr);
        MenuState state = m_app->RightClickAndChoose(Simulator(), ID_VIEW_CAMERA);
        m_app->AnswerDialogs(nullptr);
        return state;
    }

    FakeV4l2System m_system;
    std::shared_ptr<FakeV4l2Device> m_camera;
    std::unique_ptr<AppDriver> m_app;
    static std::unique_ptr<QTemporaryDir> s_files;
};

std::unique_ptr<QTemporaryDir> EndToEnd::s_files;

struct PlayCase {
    const char* label;
    UINT renderer;
    int rendererType;
    bool udp;
    int fourCCIndex;
};

std::ostream& operator<<(std::ostream& os, const PlayCase& c) { return os << c.label; }

class Plays : public EndToEnd, public testing::WithParamInterface<PlayCase> {};

TEST_P(Plays, TheSimulatorShowsMovingBarsUntilViewCameraStopsIt)
{
    const PlayCase& c = GetParam();
    const std::string label = c.label;
    const MenuState renderer = m_app->RightClickPaneAndChoose(c.renderer);
    ASSERT_TRUE(renderer.shown && renderer.enabled) << "the renderer choice is offered while idle";
    // The renderer items come first; the pane's own follow a separator.
    EXPECT_EQ(renderer.texts, (QStringList{"&EVR", "VMR-&9", "VMR-&7", "", "&Statistics", "Save &Picture...",
                                           "&Record...", "Se&nd Video..."}));
    EXPECT_EQ(m_app->Pane().RendererType(), c.rendererType);

    DialogInput input;
    input.fourCCIndex = c.fourCCIndex;
    std::unique_ptr<peer_test::Child> sender;
    if (c.udp) {
        const int port = static_cast<int>(test_env::FreeUdpPort());
        input.name = QStringLiteral("udp:%1").arg(port);
        sender = std::make_unique<peer_test::Child>(
            Tool("vidmo-udpsend"),
            QStringList{"--fourcc", c.fourCCIndex == kYuy2 ? "YUY2" : "YV12", "--size", "176x144", "--fps", "30",
                        "--loop", "--port", QString::number(port), RawFile(c.fourCCIndex == kYuy2 ? "YUY2" : "YV12")});
        ASSERT_TRUE(sender->Started());
    } else {
        input.name = RawFile(c.fourCCIndex == kYuy2 ? "YUY2" : "YV12");
    }
    const MenuState view = ViewSimulator(input);
    ASSERT_TRUE(view.shown);
    EXPECT_EQ(view.texts, (QStringList{"&View Camera", "&Property ..."}));
    EXPECT_TRUE(view.enabled && !view.checked);
    CameraItem& simulator = m_app->Record(Simulator());
    ASSERT_EQ(simulator.active, 1) << m_app->Messages().join('\n').toStdString();
    EXPECT_TRUE(m_app->Pane().HasRenderer());
    EXPECT_FALSE(m_app->RightClickPaneAndChoose(ID_VIEW_EVR).enabled) << "no renderer change while one is attached";

    QImage first, second;
    ASSERT_TRUE(m_app->WaitForBars(label + "-1", &first)) << AppDriver::BarColours(first) << " bar colours";
    EXPECT_TRUE(m_app->WaitForMovement(first, label + "-2", &second))
        << "the bars did not move: row change " << AppDriver::RowChange(first, second);
    EXPECT_GE(AppDriver::BarColours(m_app->WindowShot(label + "-window")), 5) << "the pane is not on the screen";

    const MenuState property = m_app->RightClickAndChoose(Simulator(), ID_PROPERTY);
    EXPECT_TRUE(property.shown && !property.enabled) << "Property is off while the simulator is shown";
    const MenuState stop = m_app->RightClickAndChoose(Simulator(), ID_VIEW_CAMERA);
    EXPECT_TRUE(stop.enabled && stop.checked);
    EXPECT_EQ(simulator.active, 0);
    EXPECT_FALSE(m_app->Pane().HasGraph());
    QImage stopped;
    EXPECT_TRUE(PumpUntil([&] { return AppDriver::BarColours(stopped = m_app->Shot(label + "-stopped")) == 0; }))
        << "the pane still shows the video after the stop";
    EXPECT_TRUE(m_app->Messages().isEmpty()) << m_app->Messages().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(RenderersAndSources, Plays,
                         testing::Values(PlayCase{"file-EVR-YUY2", ID_VIEW_EVR, 0, false, kYuy2},
                                         PlayCase{"file-VMR9-YV12", ID_VIEW_VMR9, 1, false, kYv12},
                                         PlayCase{"file-VMR7-YUY2", ID_VIEW_VMR7, 2, false, kYuy2},
                                         PlayCase{"udp-EVR-YV12", ID_VIEW_EVR, 0, true, kYv12},
                                         PlayCase{"udp-VMR9-YUY2", ID_VIEW_VMR9, 1, true, kYuy2},
                                         PlayCase{"udp-VMR7-YV12", ID_VIEW_VMR7, 2, true, kYv12}),
                         [](const testing::TestParamInfo<PlayCase>& row) {
                             std::string name = row.param.label;
                             for (char& ch : name)
                                 ch = ch == '-' ? '_' : ch;
                             return name;
                         });

struct MjpegCase {
    const char* label;
    UINT renderer;
};

std::ostream& operator<<(std::ostream& os, const MjpegCase& c) { return os << c.label; }

class MjpegCamera : public EndToEnd, public testing::WithParamInterface<MjpegCase> {};

// A webcam that offers only MJPEG, plugged in while the program runs: it appears in the tree,
// Render puts the decoder in front of the grabber, the bars show and move, a run of damaged
// frames is dropped with one debug line, and the grabber's frame is the decoded picture.
TEST_P(MjpegCamera, PluggedInItShowsItsPictureAndOutlivesDamagedFrames)
{
    const std::string label = GetParam().label;
    ASSERT_TRUE(m_app->RightClickPaneAndChoose(GetParam().renderer).enabled);
    std::mutex lock;
    QStringList lines;
    debug_output::ScopedCapture capture([&](const std::string& line) {
        std::lock_guard guard(lock);
        lines << QString::fromStdString(line);
    });
    const auto linesNow = [&] {
        std::lock_guard guard(lock);
        return lines;
    };

    auto webcam = std::make_shared<FakeV4l2Device>("HD Webcam");
    webcam->AddFormat({V4L2_PIX_FMT_MJPEG, {{1280, 720}, {1920, 1080}}, std::nullopt, {{1, 30}}});
    webcam->SetLiveFrames(true);
    m_system.Add("/dev/video2", webcam);
    ASSERT_TRUE(PumpUntil([&] { return m_app->Find(QStringLiteral("HD Webcam")) != nullptr; }))
        << "the camera plugged in did not appear";
    HTREEITEM hd = m_app->Find(QStringLiteral("HD Webcam"));
    EXPECT_EQ(m_app->Tree().GetNextSiblingItem(Device()), hd);
    EXPECT_EQ(m_app->Tree().GetNextSiblingItem(hd), Simulator());

    ASSERT_TRUE(m_app->RightClickAndChoose(hd, ID_VIEW_CAMERA).enabled);
    ASSERT_EQ(m_app->Record(hd).active, 1) << linesNow().join("").toStdString();
    EXPECT_TRUE(m_app->Pane().HasRenderer());
    // No format of the entry's 176 x 144: the first one offered streams, decoded to YUY2 before
    // the grabber, whose frame takes that size.
    EXPECT_TRUE(linesNow().contains("Size 1280 720 MJPG\n")) << linesNow().join("").toStdString();
    EXPECT_EQ(m_app->Pane().Grabber().Width(), 1280);
    EXPECT_EQ(m_app->Pane().Grabber().Height(), 720);
    QImage first, moved;
    ASSERT_TRUE(m_app->WaitForBars("mjpeg-" + label + "-1", &first)) << AppDriver::BarColours(first) << " bar colours";
    EXPECT_TRUE(m_app->WaitForMovement(first, "mjpeg-" + label + "-2", &moved));
    EXPECT_GE(AppDriver::BarColours(m_app->WindowShot("mjpeg-" + label + "-window")), 5)
        << "the pane is not on the screen";

    // A run of damaged frames: none is shown, one line tells of them, the picture goes on.
    std::vector<std::uint8_t> truncated = test_pattern::Jpeg(1280, 720, 5, TJSAMP_422);
    truncated.resize(truncated.size() / 2);
    webcam->PushFrame(std::vector<std::uint8_t>(4000, 0x5A));
    for (int i = 0; i < 3; ++i)
        webcam->PushFrame(truncated);
    webcam->WaitUntilServed();
    QImage after;
    EXPECT_TRUE(m_app->WaitForMovement(moved, "mjpeg-" + label + "-after-damage", &after));
    EXPECT_EQ(linesNow().filter("MJPEG decoder: dropping frames").size(), 1) << linesNow().join("").toStdString();

    // Stopped, the grabber's frame holds the last picture as planar 4:2:0: the bars, within
    // what JPEG loses.
    m_app->RightClickAndChoose(hd, ID_VIEW_CAMERA);
    EXPECT_EQ(m_app->Record(hd).active, 0);
    const test_pattern::Match match = test_pattern::BestMatch(m_app->Pane().Grabber().Frame(), 1280, 720);
    EXPECT_LE(match.worstLuma, 10) << "phase " << match.phase;
    EXPECT_LE(match.worstChroma, 12) << "phase " << match.phase;
    EXPECT_TRUE(m_app->Messages().isEmpty()) << m_app->Messages().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Renderers, MjpegCamera,
                         testing::Values(MjpegCase{"EVR", ID_VIEW_EVR}, MjpegCase{"VMR9", ID_VIEW_VMR9},
                                         MjpegCase{"VMR7", ID_VIEW_VMR7}),
                         [](const testing::TestParamInfo<MjpegCase>& row) { return std::string(row.param.label); });

TEST_F(EndToEnd, TheFirstViewCameraAsksForSettingsABadFileIsSaidCancelShowsNothingOkShowsIt)
{
    bool stayedOpen = false;
    m_app->AnswerDialogs([&](CDialog& dialog) {
        qobject_cast<QLineEdit*>(dialog.GetDlgItem(IDC_FILENAME))->setText(QStringLiteral("/nonexistent/clip.raw"));
        qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK))->click();
        stayedOpen = dialog.Result() == -1;
        qobject_cast<QPushButton*>(dialog.GetDlgItem(IDCANCEL))->click();
    });
    ASSERT_TRUE(m_app->RightClickAndChoose(Simulator(), ID_VIEW_CAMERA).enabled);
    m_app->AnswerDialogs(nullptr);
    EXPECT_TRUE(stayedOpen) << "a dialog with a missing file must stay open";
    ASSERT_EQ(m_app->Messages().size(), 1);
    EXPECT_EQ(m_app->Messages().front(), "Need to select a valid file");
    CameraItem& simulator = m_app->Record(Simulator());
    EXPECT_FALSE(simulator.filter);
    EXPECT_EQ(simulator.active, 0);
    EXPECT_EQ(m_app->Pane().CurrentItem(), nullptr);
    EXPECT_EQ(AppDriver::BarColours(m_app->Shot("cancelled")), 0);

    DialogInput input;
    input.name = RawFile("YV12");
    input.fourCCIndex = kYv12;
    ViewSimulator(input);
    EXPECT_EQ(simulator.active, 1);
    QImage shot;
    EXPECT_TRUE(m_app->WaitForBars("first-ok", &shot));
}

// At one frame per second the first frame stays on screen long enough to be recognised.
TEST_F(EndToEnd, ViewCameraAgainRestartsAtTheFirstFrameAndASecondDialogTakesTheSameFile)
{
    DialogInput input;
    input.name = RawFile("YUY2");
    input.fourCCIndex = kYuy2;
    input.fps = 1;
    ViewSimulator(input);
    CameraItem& simulator = m_app->Record(Simulator());
    ASSERT_EQ(simulator.active, 1);
    QImage frame0, later;
    ASSERT_TRUE(m_app->WaitForBars("restart-frame0", &frame0));
    ASSERT_TRUE(m_app->WaitForMovement(frame0, "restart-later", &later));
    ViewSimulator();
    ASSERT_EQ(simulator.active, 0);

    bool dialogShown = false;
    m_app->AnswerDialogs([&](CDialog& dialog) {
        dialogShown = true;
        dialog.EndDialog(IDCANCEL);
    });
    m_app->RightClickAndChoose(Simulator(), ID_VIEW_CAMERA);
    m_app->AnswerDialogs(nullptr);
    EXPECT_FALSE(dialogShown) << "a simulator with a source starts without asking";
    ASSERT_EQ(simulator.active, 1);
    QImage again;
    ASSERT_TRUE(m_app->WaitForBars("restart-again", &again));
    EXPECT_LT(AppDriver::RowChange(frame0, again), 0.02) << "the restart did not begin at the first frame";
    EXPECT_GT(AppDriver::RowChange(later, again), 0.02);
    ViewSimulator();

    // The same file again, although the old source still holds it exclusively when OK is pressed.
    const IBaseFilter* oldSource = simulator.filter.get();
    input.fps = 30;
    m_app->AnswerDialogs(AppDriver::Fill(input));
    ASSERT_TRUE(m_app->RightClickAndChoose(Simulator(), ID_PROPERTY).enabled);
    m_app->AnswerDialogs(nullptr);
    ASSERT_TRUE(simulator.filter);
    EXPECT_NE(simulator.filter.get(), oldSource);
    ViewSimulator();
    EXPECT_EQ(simulator.active, 1);
    QImage shot;
    EXPECT_TRUE(m_app->WaitForBars("second-dialog", &shot));
    EXPECT_TRUE(m_app->Messages().isEmpty()) << m_app->Messages().join('\n').toStdString();
}

TEST_F(EndToEnd, SwitchesBetweenADeviceAndTheSimulatorShowsPagesAndSurvivesNewAndClose)
{
    ASSERT_NE(Device(), nullptr) << "the fake device is not under Local Cameras";
    EXPECT_EQ(m_app->Tree().GetParentItem(Device()), m_app->Tree().GetParentItem(Simulator()));
    EXPECT_EQ(m_app->Tree().GetNextSiblingItem(Device()), Simulator()) << "devices come before the simulator";
    m_app->RightClickPaneAndChoose(ID_VIEW_VMR7);

    ASSERT_TRUE(m_app->RightClickAndChoose(Device(), ID_VIEW_CAMERA).enabled);
    CameraItem& device = m_app->Record(Device());
    ASSERT_EQ(device.active, 1);
    // The fake camera sends flat grey frames whose level climbs frame by frame.
    const auto centreGrey = [this](const std::string& name) {
        const QImage shot = m_app->Shot(name);
        return qGray(shot.pixel(shot.width() / 2, shot.height() / 2));
    };
    int firstGrey = 0;
    ASSERT_TRUE(PumpUntil([&] { return (firstGrey = centreGrey("device-1")) > 40; })) << "no picture from the device";
    int laterGrey = firstGrey;
    EXPECT_TRUE(PumpUntil([&] { return std::abs((laterGrey = centreGrey("device-2")) - firstGrey) >= 3; }))
        << "the device's picture did not change";

    QString caption;
    QStringList tabs;
    {
        property_frame::ScopedHook hook([&](QDialog& dialog) {
            caption = dialog.windowTitle();
            if (auto* tabWidget = dialog.findChild<QTabWidget*>())
                for (int i = 0; i < tabWidget->count(); ++i)
                    tabs << tabWidget->tabText(i);
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(m_app->RightClickAndChoose(Device(), ID_PROPERTY).enabled)
            << "a device keeps its pages while shown";
    }
    EXPECT_EQ(caption, "Video Capture");
    EXPECT_TRUE(tabs.contains("User Controls")) << tabs.join(',').toStdString();

    DialogInput input;
    input.name = RawFile("YUY2");
    input.fourCCIndex = kYuy2;
    ViewSimulator(input);
    EXPECT_EQ(device.active, 0);
    ASSERT_EQ(m_app->Record(Simulator()).active, 1);
    QImage shot;
    EXPECT_TRUE(m_app->WaitForBars("switched", &shot));
    EXPECT_FALSE(m_camera->Streaming()) << "the device was not stopped by the switch";

    // New while the simulator plays: the tree is rebuilt and the pane ends its session.
    ASSERT_TRUE(m_app->Frame()->ExecuteCommand(ID_FILE_NEW));
    EXPECT_EQ(m_app->Pane().CurrentItem(), nullptr);
    EXPECT_FALSE(m_app->Pane().HasGraph());
    ASSERT_NE(Simulator(), nullptr);
    EXPECT_FALSE(m_app->Record(Simulator()).filter) << "a new tree starts without a source";
    ViewSimulator(input);
    EXPECT_EQ(m_app->Record(Simulator()).active, 1);
    EXPECT_TRUE(m_app->WaitForBars("after-new", &shot));

    // Closing while it plays tears it down and keeps the renderer choice.
    ASSERT_TRUE(m_app->Close());
    EXPECT_EQ(profile_store::GetInt(QStringLiteral("CameraView"), QStringLiteral("RendererType"), -1), 2);
    EXPECT_EQ(m_camera->OpenHandles(), 0);
    EXPECT_TRUE(m_app->Messages().isEmpty()) << m_app->Messages().join('\n').toStdString();
}

// Notes the longest the UI thread took to answer a 10 ms timer while the object lived.
class UiProbe {
public:
    UiProbe()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_since.start();
        m_timer.start(10);
    }
    qint64 LongestGap() { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

TEST_F(EndToEnd, ANamedPipeSourceStopsAndClosesAtOnceWhileItsWriterIsIdle)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("live.raw");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    DialogInput input;
    input.name = fifo;
    input.fourCCIndex = kYuy2;
    ViewSimulator(input);
    CameraItem& simulator = m_app->Record(Simulator());
    ASSERT_EQ(simulator.active, 1) << m_app->Messages().join('\n').toStdString();
    // One frame of bars through the pipe, then the writer holds it open and says nothing more.
    std::atomic<int> writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer.load(), 0);
    QFile bars(RawFile("YUY2"));
    ASSERT_TRUE(bars.open(QIODevice::ReadOnly));
    const QByteArray frame = bars.read(176 * 144 * 2);
    ASSERT_EQ(::write(writer, frame.data(), frame.size()), frame.size());
    QImage shot;
    EXPECT_TRUE(m_app->WaitForBars("pipe", &shot));

    // Should the UI thread wait on the pipe, the writer lets go after three seconds.
    std::atomic<bool> over{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !over; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (const int fd = writer.exchange(-1); fd >= 0)
            ::close(fd);
    });
    qint64 stopGap = 0;
    {
        UiProbe probe;
        m_app->RightClickAndChoose(Simulator(), ID_VIEW_CAMERA);
        stopGap = probe.LongestGap();
    }
    EXPECT_EQ(simulator.active, 0);
    ViewSimulator(); // plays again from the idle pipe
    EXPECT_EQ(simulator.active, 1);
    qint64 closeGap = 0;
    {
        UiProbe probe;
        EXPECT_TRUE(m_app->Close());
        closeGap = probe.LongestGap();
    }
    over = true;
    watchdog.join();
    EXPECT_LT(stopGap, 200) << "View Camera held the UI thread for " << stopGap << " ms";
    // Tearing the window down draws nothing for up to a few hundred milliseconds under software
    // OpenGL, pipe or no pipe; a close that waited on the writer would take its three seconds.
    EXPECT_LT(closeGap, 1000) << "closing held the UI thread for " << closeGap << " ms";
}

TEST_F(EndToEnd, ADatagramFloodWhileNobodyReadsStandardErrorLeavesTheWindowAnswering)
{
    constexpr int kY800 = 2;
    const unsigned port = test_env::FreeUdpPort();
    DialogInput input;
    input.name = QStringLiteral("udp:%1").arg(port);
    input.fourCCIndex = kY800;
    input.width = 16;
    input.height = 16;
    ViewSimulator(input);
    ASSERT_EQ(m_app->Record(Simulator()).active, 1) << m_app->Messages().join('\n').toStdString();

    // Standard error on a pipe that nobody reads until the flood is over (or until the UI thread
    // has been stuck for three seconds, so that a blocking stream ends).
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    std::atomic<bool> floodOver{false};
    std::string written;
    std::thread reader([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!floodOver && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        char buffer[8192];
        pollfd wait{fds[0], POLLIN, 0};
        while (::poll(&wait, 1, 1000) > 0) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            written.append(buffer, static_cast<std::size_t>(n));
        }
    });
    // 20,000 frames of 256 bytes, each one debug line: several times what the pipe holds.
    std::atomic<bool> sent{false};
    std::thread flood([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const std::vector<char> frame(256, 'F');
        for (int i = 0; i < 20000; ++i) {
            ::sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            if (i % 20 == 19)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::close(fd);
        sent = true;
    });
    qint64 gap = 0;
    {
        UiProbe probe;
        while (!sent)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        gap = probe.LongestGap();
    }
    flood.join();
    floodOver = true;
    reader.join();
    debug_output::Flush();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_LT(gap, 200) << "the UI thread did not answer for " << gap << " ms";
    EXPECT_NE(written.find("256 bytes data from "), std::string::npos);
    EXPECT_NE(written.find(" debug lines dropped\n"), std::string::npos) << "nothing says that lines were dropped";
}

TEST_F(EndToEnd, AnUnpluggedDeviceLeavesTheApplicationWorking)
{
    ASSERT_TRUE(m_app->RightClickAndChoose(Device(), ID_VIEW_CAMERA).enabled);
    CameraItem& device = m_app->Record(Device());
    ASSERT_EQ(device.active, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_camera->Streaming(); }));
    // The device goes while its node stays, as a driver may unhook it: the stream finds it gone,
    // the tree drops its entry and the session ends with it.
    m_camera->Unplug();
    EXPECT_TRUE(PumpUntil([&] { return Device() == nullptr; })) << "the unplugged device is still listed";
    EXPECT_EQ(m_app->Pane().CurrentItem(), nullptr);
    EXPECT_FALSE(m_app->Pane().HasGraph());
    DialogInput input;
    input.name = RawFile("YV12");
    input.fourCCIndex = kYv12;
    ViewSimulator(input);
    QImage shot;
    EXPECT_TRUE(m_app->WaitForBars("after-unplug", &shot));
    EXPECT_EQ(m_app->Record(Simulator()).active, 1);
    EXPECT_EQ(m_camera->OpenHandles(), 0) << "the device that went is still held open";
    QCoreApplication::processEvents();
}
} // namespace

// Qt's warnings about OpenGL contexts and X errors (a window drawn after its drawable went)
// while the test runs; other messages go on as before.
class ContextWarnings {
public:
    ContextWarnings()
    {
        s_seen.clear();
        s_previous = qInstallMessageHandler(&ContextWarnings::Handle);
    }
    ~ContextWarnings() { qInstallMessageHandler(s_previous); }
    ContextWarnings(const ContextWarnings&) = delete;
    ContextWarnings& operator=(const ContextWarnings&) = delete;

    static const QStringList& Seen() { return s_seen; }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        static const QRegularExpression kAboutDrawing(QStringLiteral("context current|QRhi|OpenGL|GLX|XCB error"),
                                                      QRegularExpression::CaseInsensitiveOption);
        if (type != QtDebugMsg && message.contains(kAboutDrawing))
            s_seen.append(message);
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_seen;
};

// Sessions started and stopped in runs of three, the renderer switched between runs and back to
// the OpenGL one after each other path: every session shows the picture and no OpenGL context
// complains about its surface.
TEST_F(EndToEnd, RendererSwitchesBetweenSessionsLeaveNoContextWarnings)
{
    ContextWarnings warnings;
    DialogInput input;
    input.name = RawFile("YV12");
    input.fourCCIndex = kYv12;
    CameraItem& simulator = m_app->Record(Simulator());
    int session = 0;
    for (UINT renderer : {ID_VIEW_EVR, ID_VIEW_VMR9, ID_VIEW_EVR, ID_VIEW_VMR7, ID_VIEW_EVR}) {
        // The pane's commands go to the active view, and the tree's menu made the tree active.
        m_app->Frame()->SetActiveView(&m_app->Pane());
        const MenuState chosen = m_app->RightClickPaneAndChoose(renderer);
        ASSERT_TRUE(chosen.shown && chosen.enabled) << "before session " << session;
        for (int cycle = 0; cycle < 3; ++cycle, ++session) {
            ViewSimulator(input);
            ASSERT_EQ(simulator.active, 1) << "session " << session;
            QImage shot;
            EXPECT_TRUE(m_app->WaitForBars("switch-" + std::to_string(session), &shot)) << "session " << session;
            ViewSimulator();
            ASSERT_EQ(simulator.active, 0) << "session " << session;
            EXPECT_EQ(m_app->Pane().RendererType(), renderer == ID_VIEW_EVR ? 0 : renderer == ID_VIEW_VMR9 ? 1 : 2);
        }
    }
    // Let a late paint of the last session come.
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(ContextWarnings::Seen().isEmpty())
        << ContextWarnings::Seen().size() << " warnings, the first: " << ContextWarnings::Seen().value(0).toStdString();
    EXPECT_TRUE(m_app->Messages().isEmpty()) << m_app->Messages().join('\n').toStdString();
}

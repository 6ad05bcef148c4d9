// The camera pane's statistics band, snapshot, recording and sending on the real graph and
// renderers under X, with ffmpeg and GStreamer as referees. Screenshots go to /tmp/vidmo-shots.
#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <vector>

#include "app/resources/VidmoResources.h"
#include "app/resources/ids/Resource.h"
#include "catalogue/record/CameraItem.h"
#include "liveview/CameraView.h"
#include "liveview/SendVideoDialog.h"
#include "platform/framework/CmdUI.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/ProfileStore.h"
#include "platform/framework/Resources.h"
#include "platform/framework/WinApp.h"
#include "platform/media/filters/FilterClasses.h"
#include "platform/media/graph/GraphClasses.h"
#include "platform/media/render/RendererClasses.h"
#include "tests/fakes/StatisticsSourceFilter.h"
#include "tests/support/DebugLines.h"
#include "tests/support/ImageMeasures.h"
#include "tests/support/PeerTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Plays a made-up camera of five distinct YUY2 frames through the real graph in the camera pane,
// then checks what comes out of it. Small helpers work out by hand the bytes a recording or a
// receiver must hold, and hash lists made from them are compared with what ffmpeg and GStreamer
// read. The fixture builds source, camera item and view for each test; Play picks the renderer and
// starts the session, and a second ViewCamera with the same item ends it. The view works on the
// event loop, so tests pump it while they wait for frames, messages or redraws.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// In units of 100 ns: 10,000,000 / 400,000 = 25, the rate the recording test expects ffprobe to
// report as 25/1.
constexpr REFERENCE_TIME kFrameTime = 400000; // 25 frames per second
// Received frames are matched by the position of their hash in a list of this many, so the frames
// must all differ.
constexpr int kDistinctFrames = 5;

// A YUY2 frame whose every byte depends on its index, so frames can be told apart and their
// order checked; the left eighth is white, where the statistics band goes.
std::vector<BYTE> Yuy2Frame(int index)
{
    // Two bytes a pixel: 320 x 240 x 2 = 153,600.
    std::vector<BYTE> frame(static_cast<std::size_t>(kWidth * kHeight * 2));
    for (int y = 0; y < kHeight; ++y) {
        for (int pair = 0; pair < kWidth / 2; ++pair) {
            // Each group of four bytes holds two pixels as Y0 Cb Y1 Cr, so pair 3 of row 0 starts
            // at byte 12.
            BYTE* p = frame.data() + (y * kWidth + pair * 2) * 2;
            // Pairs 0 to 19 of 160, which is pixels 0 to 39 of 320. The band test samples this
            // bar, so it has to stay white in each frame.
            const bool white = pair < kWidth / 16;
            // The remainders keep luma within 16 to 235 and chroma within 16 to 240, the nominal
            // video range, so a colour conversion has nothing to clip. The factor on index shifts
            // the whole pattern from one frame to the next.
            p[0] = white ? 235 : static_cast<BYTE>(16 + (pair * 2 + y + 41 * index) % 220);
            p[1] = white ? 128 : static_cast<BYTE>(16 + (pair + 3 * y + 17 * index) % 225);
            p[2] = white ? 235 : static_cast<BYTE>(16 + (pair * 2 + 1 + y + 41 * index) % 220);
            p[3] = white ? 128 : static_cast<BYTE>(16 + (5 * pair + y + 29 * index) % 225);
        }
    }
    return frame;
}

// The grabber's 4:2:0 frame of a YUY2 frame, written out here from the rule: every luma, the
// chroma of each odd row.
std::vector<BYTE> Grabbed(const std::vector<BYTE>& yuy2)
{
    // Planar layout: 76,800 luma bytes, then 19,200 Cb from offset 76,800 and 19,200 Cr from
    // offset 96,000, 115,200 in all.
    const std::size_t c = static_cast<std::size_t>(kWidth * kHeight);
    std::vector<BYTE> out(c * 3 / 2);
    std::size_t cb = c;
    std::size_t cr = c + c / 4;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; x += 2) {
            const BYTE* p = yuy2.data() + (y * kWidth + x) * 2;
            out[static_cast<std::size_t>(y * kWidth + x)] = p[0];
            out[static_cast<std::size_t>(y * kWidth + x + 1)] = p[2];
            // Rows 1, 3, 5 and so on give 120 chroma rows of 160 samples, which fills both chroma
            // planes exactly. Taking the even rows, or a mean of the two, would change the hashes
            // that the recording and sending tests compare.
            if (y % 2 == 1) {
                out[cb++] = p[1];
                out[cr++] = p[3];
            }
        }
    }
    return out;
}

// The 4:2:2 frame a receiver gets for a grabbed frame: Cb Y0 Cr Y1 pixel groups, each chroma
// row on both rows of its pair.
std::vector<BYTE> Sent422(const std::vector<BYTE>& i420)
{
    const std::size_t c = static_cast<std::size_t>(kWidth * kHeight);
    std::vector<BYTE> out;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; x += 2) {
            // Integer division makes both rows of a pair read the same chroma row: at x = 4, rows
            // 2 and 3 both give 1 * 160 + 2 = 162.
            const std::size_t chroma = static_cast<std::size_t>((y / 2) * (kWidth / 2) + x / 2);
            out.push_back(i420[c + chroma]);
            out.push_back(i420[static_cast<std::size_t>(y * kWidth + x)]);
            out.push_back(i420[c + c / 4 + chroma]);
            out.push_back(i420[static_cast<std::size_t>(y * kWidth + x + 1)]);
        }
    }
    return out;
}

// A file that can't be opened reads as empty, so callers see a missing file as one without
// content: Listening finds no port in it and FrameHashes returns no hashes.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The assertion leaves just this helper, so a failed open is recorded while the calling test goes
// on. The file is closed on return, which puts the bytes on disk before another program is started
// to read them.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Copies the bytes, so the result may outlive a temporary vector such as the one Grabbed returns.
QByteArray Bytes(const std::vector<BYTE>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// The hashes of a framemd5 listing, in frame order.
QStringList FrameHashes(const QString& listing)
{
    // Comment lines of the listing start with '#'. The others hold comma-separated fields with the
    // hash last, so the last field is taken however many come before it.
    QStringList hashes;
    for (const QString& line : QString::fromLatin1(ReadAll(listing)).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        hashes << line.section(QLatin1Char(','), -1).trimmed();
    }
    return hashes;
}

// True once something on this machine has a UDP socket bound to port (a receiver listens).
bool Listening(unsigned port)
{
    // The kernel's tables write a port as four upper-case hex digits after the address: port 5004
    // is looked for as ":138C ". The padding to four digits matters for ports below 4096, and the
    // colon and space keep the digits from matching inside another field.
    const QString hex = QStringLiteral(":%1 ").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        if (QString::fromLatin1(ReadAll(QString::fromLatin1(table))).contains(hex))
            return true;
    }
    return false;
}

// The frames received must be those sent, one after another from wherever sending began.
void ExpectCyclicFrames(const QStringList& received, const QStringList& expected, int count)
{
    // The size is checked first because front() needs a frame to look at; count must therefore be
    // at least 1.
    ASSERT_EQ(received.size(), count);
    // The source is already playing when recording or sending starts, so the first frame may be
    // any of the five. If it is number 3, the rest must run 4, 0, 1, 2, 3; a lost, repeated or
    // swapped frame breaks the run from there on.
    const qsizetype start = expected.indexOf(received.front());
    ASSERT_GE(start, 0) << "the first frame received is none of those sent";
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(received[i], expected[(start + i) % expected.size()]) << "frame " << i;
}

// Shared by the plain tests and by the two parameterised suites derived from it. Its helpers use
// fatal assertions, which return from the helper alone, so a test continues after a failed Play or
// Choose.
class SessionOutputsTest : public testing::Test {
protected:
    // The derived suites inherit this, so it runs once for each suite in the same process and the
    // registrations have to bear being repeated.
    static void SetUpTestSuite()
    {
        RegisterGraphClasses();
        RegisterFilterClasses();
        RegisterRendererClasses();
        for (LANGID language : {LANG_ENGLISH_US, LANG_CHINESE_PRC})
            Resources::Install(VidmoResourceSet(language));
    }

    // A skip or a fatal failure here keeps the test body from running, but TearDown still runs,
    // possibly with view and camera null.
    void SetUp() override
    {
        if (!test_env::HasRealDisplay())
            GTEST_SKIP() << "needs a real X server (run under Xvfb)";
        ffmpeg = peer_test::FindProgram(QStringLiteral("ffmpeg"));
        profile_store::SetLocation(QStringLiteral("Quarnel"), QStringLiteral("VidmoSessionOutputsTest"));
        // Removed before the view is made, so nothing an earlier run stored under this test's name
        // is there to be found.
        QFile::remove(profile_store::FilePath());
        ASSERT_TRUE(dir.isValid());
        // The fixture keeps its own pointer to the filter besides the one in the camera item, so a
        // test can change frames, losses or the delivery count before Play and ask the filter
        // about its progress afterwards.
        source = MakeCom<StatisticsSourceFilter>(kWidth, kHeight, kFrameTime);
        for (int i = 0; i < kDistinctFrames; ++i)
            source->frames.push_back(Yuy2Frame(i));
        camera = std::make_unique<CameraItem>(CaptureDevice);
        camera->width = kWidth;
        camera->height = kHeight;
        camera->devicePath = L"/dev/video-test";
        camera->filter = ComPtr<IBaseFilter>(source.get());
        view = std::make_unique<CCameraView>();
        ASSERT_TRUE(view->Create(nullptr, 0, nullptr));
        view->GetSafeHwnd()->resize(kWidth, kHeight);
        view->GetSafeHwnd()->show();
        ASSERT_TRUE(test_env::PumpUntil([&] { return view->GetSafeHwnd()->isVisible(); }, 5000));
    }

    // The view goes first because it was handed the camera item by reference, and a test that
    // failed half way may leave a session running on it.
    void TearDown() override
    {
        view.reset();
        camera.reset();
    }

    void Choose(UINT command) { ASSERT_TRUE(view->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr)); }

    // The renderer is chosen before the session starts, since its menu items are disabled while
    // one runs. ViewCamera starts a camera that isn't playing and ends one that is, so a test
    // calls it once more with the same item to stop.
    void Play(UINT renderer = ID_VIEW_VMR9)
    {
        Choose(renderer);
        view->ViewCamera(*camera);
        ASSERT_EQ(camera->active, 1) << "the graph did not run";
        ASSERT_TRUE(view->Outputs().IsRunning());
    }

    // Counts frames at the grabber and pumps events meanwhile; false after ten seconds. Forty
    // frames at 25 a second take about 1.6 seconds.
    bool WaitForFrames(int count)
    {
        return test_env::PumpUntil(
            [&] { return view->Grabber().FramesReceived() >= static_cast<std::uint64_t>(count); }, 10000);
    }

    QImage Shot(const QString& name) { return test_env::WindowShot(view->GetSafeHwnd(), name); }

    // The expected frames' framemd5 hashes, as ffmpeg reads the raw frames.
    QStringList ExpectedRecordedHashes()
    {
        // The five frames are joined into one file of 5 x 115,200 bytes, which ffmpeg cuts apart
        // again by the size and pixel format given. Hashing them with the same framemd5 output as
        // the recording makes the two lists directly comparable.
        QByteArray raw;
        for (const std::vector<BYTE>& frame : source->frames)
            raw += Bytes(Grabbed(frame));
        const QString rawPath = dir.filePath(QStringLiteral("expected.yuv"));
        WriteAll(rawPath, raw);
        const QString listing = dir.filePath(QStringLiteral("expected.md5"));
        EXPECT_EQ(peer_test::Run(ffmpeg, {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "320x240",
                                          "-i", rawPath, "-f", "framemd5", listing}),
                  0);
        return FrameHashes(listing);
    }

    // Declared first, so it exists before SetUp makes the view and is destroyed after the other
    // members.
    CWinApp app_{QStringLiteral("Vidmo")};
    QString ffmpeg;
    QTemporaryDir dir;
    ComPtr<StatisticsSourceFilter> source;
    std::unique_ptr<CameraItem> camera;
    std::unique_ptr<CCameraView> view;
};

// One renderer in one language. The renderer's name goes into the test's name and the
// screenshot's, while command is what selects it in the pane.
struct OverlayCase {
    const char* renderer;
    UINT command;
    LANGID language;
};

std::string OverlayCaseName(const testing::TestParamInfo<OverlayCase>& info)
{
    // Gives names such as EVR_zh. GoogleTest wants them unique and made of letters, digits and
    // underscores, so renderer and language both take part.
    return std::string(info.param.renderer) + (info.param.language == LANG_CHINESE_PRC ? "_zh" : "_en");
}

class StatisticsBandTest : public SessionOutputsTest, public testing::WithParamInterface<OverlayCase> {};

// A source whose driver lost three frames: the band, the pane's description and the teardown
// line give the true counts, and the band darkens the picture's top left until it is turned off.
TEST_P(StatisticsBandTest, ShowsTheTrueCountsOverThePictureAndInTheDescription)
{
    const OverlayCase& c = GetParam();
    // Set before the session starts and kept until the test ends, so the band, the description and
    // the expected text loaded below all use one language.
    Resources::ScopedLanguage language(c.language);
    // Three sequence numbers missing and 40 frames delivered are the counts looked for below, both
    // in the description and in the teardown line.
    source->lostSequences = {5, 6, 17};
    source->deliverCount = 40;
    // Collects debug lines from here on, so it has to exist before the session ends and writes its
    // totals.
    test_env::DebugLines lines;
    // The same command turns the band on here and off again further down.
    Choose(ID_VIEW_STATISTICS);
    ASSERT_TRUE(view->ShowsStatistics());
    Play(c.command);
    ASSERT_TRUE(view->HasRenderer());
    ASSERT_TRUE(WaitForFrames(40));
    // Waiting for the source to end lets the counts settle. The refresh then lays out the final
    // numbers instead of whatever the last periodic update showed.
    ASSERT_TRUE(test_env::PumpUntil([&] { return source->Ended(); }, 5000));
    view->Outputs().Refresh();

    const QString description = view->GetSafeHwnd()->accessibleDescription();
    EXPECT_TRUE(
        description.contains(Resources::LoadString(IDS_STATS_CAMERA).arg(QStringLiteral("40"), QStringLiteral("3"))))
        << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("/dev/video-test  320x240 YUY2"))) << description.toStdString();
    EXPECT_EQ(view->Outputs().StatisticsText(), description);

    const QString name = QStringLiteral("overlay-%1-%2")
                             .arg(QString::fromLatin1(c.renderer), c.language == LANG_CHINESE_PRC ? "zh" : "en");
    // The band's padding, inside its translucent black over the white bar: the band sits at the
    // picture's top left, which leaves the pane's focus frame free.
    const RECT picture = view->PictureArea();
    // Six pixels in from the corner lies within the white bar, so a dark value there can come from
    // the band and not from the picture.
    const QPoint inBand(picture.left + 6, picture.top + 6);
    QImage shot;
    // Screenshots are retaken until the pixel changes, because drawing lags behind the command.
    // White shows near 255; below 150 means the translucent black is over it, and above 230 means
    // it isn't.
    EXPECT_TRUE(test_env::PumpUntil(
        [&] {
            shot = Shot(name);
            return qGray(shot.pixel(inBand)) < 150;
        },
        5000))
        << "band pixel " << qGray(shot.pixel(inBand));
    // Beyond the band the white bar shows as it is.
    EXPECT_GT(qGray(shot.pixel(picture.left + 6, picture.bottom - 6)), 230);

    Choose(ID_VIEW_STATISTICS);
    EXPECT_FALSE(view->ShowsStatistics());
    // The source has delivered its last frame by now, so the band has to disappear without a new
    // picture arriving to replace it.
    EXPECT_TRUE(test_env::PumpUntil(
        [&] {
            shot = Shot(name + QStringLiteral("-off"));
            return qGray(shot.pixel(inBand)) > 230;
        },
        5000))
        << "band pixel " << qGray(shot.pixel(inBand));

    // Ends the session, which writes the totals line searched for below and empties the pane's
    // description.
    view->ViewCamera(*camera);
    const std::string all = lines.All();
    EXPECT_NE(all.find("Session totals: 320x240 YUY2, received 40"), std::string::npos) << all;
    EXPECT_NE(all.find("camera delivered 40, driver dropped 3"), std::string::npos) << all;
    EXPECT_TRUE(view->GetSafeHwnd()->accessibleDescription().isEmpty());
}

// Three renderers in two languages, since each renderer has to put the band over the picture
// itself and the text differs by language.
INSTANTIATE_TEST_SUITE_P(Renderers, StatisticsBandTest,
                         testing::Values(OverlayCase{"EVR", ID_VIEW_EVR, LANG_ENGLISH_US},
                                         OverlayCase{"VMR9", ID_VIEW_VMR9, LANG_ENGLISH_US},
                                         OverlayCase{"VMR7", ID_VIEW_VMR7, LANG_ENGLISH_US},
                                         OverlayCase{"EVR", ID_VIEW_EVR, LANG_CHINESE_PRC},
                                         OverlayCase{"VMR9", ID_VIEW_VMR9, LANG_CHINESE_PRC},
                                         OverlayCase{"VMR7", ID_VIEW_VMR7, LANG_CHINESE_PRC}),
                         OverlayCaseName);

class PaneMenuTest : public SessionOutputsTest, public testing::WithParamInterface<LANGID> {};

// While a session plays and records, the pane's menu keeps its renderer items first (disabled,
// as a session runs) and offers its own enabled after them, Record turned into Stop Recording.
TEST_P(PaneMenuTest, OffersTheSessionsItemsAfterTheRenderersWhilePlaying)
{
    Resources::ScopedLanguage language(GetParam());
    const bool chinese = GetParam() == LANG_CHINESE_PRC;
    Play();
    QString error;
    // Started before the menu opens, as the item reads Stop Recording just while a recording runs.
    ASSERT_TRUE(view->Outputs().StartRecording(dir.filePath(QStringLiteral("menu.y4m")), &error));
    ASSERT_TRUE(WaitForFrames(3));
    QStringList texts;
    std::vector<bool> enabled;
    // OnContextMenu doesn't return while the menu is open, so the inspection is queued beforehand
    // and runs from the menu's own event loop. Closing the menu at the end of the callback is what
    // lets the test continue.
    QTimer::singleShot(200, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            texts << action->text();
            enabled.push_back(action->isEnabled());
        }
        // The popup is a window of its own, so the picture is taken from the screen, over the
        // rectangle that covers both menu and pane.
        const QRect area = menu->geometry().united(view->GetSafeHwnd()->geometry());
        const QImage shot = menu->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        QDir().mkpath(QStringLiteral("/tmp/vidmo-shots"));
        shot.save(QStringLiteral("/tmp/vidmo-shots/menu-%1.png").arg(chinese ? "zh" : "en"));
        menu->close();
    });
    // A position of (-1, -1) is the Windows convention for a context menu opened from the
    // keyboard, with no mouse point to place it at.
    view->OnContextMenu(nullptr, CPoint(-1, -1));
    const QStringList expected = chinese
                                     ? QStringList{"&EVR",         "VMR-&9",          "VMR-&7",       "",
                                                   "统计信息(&S)", "保存图片(&P)...", "停止录制(&R)", "发送视频(&N)..."}
                                     : QStringList{
                                           "&EVR",        "VMR-&9",           "VMR-&7",          "",
                                           "&Statistics", "Save &Picture...", "Stop &Recording", "Se&nd Video..."};
    EXPECT_EQ(texts, expected);
    // Fatal, because the loops below index both lists up to 7.
    ASSERT_EQ(enabled.size(), 8u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(enabled[i]) << "the renderer is chosen before a session";
    // Index 3 is the separator, the empty text in the expected list, so the session's own items
    // run from 4 to 7.
    for (std::size_t i = 4; i < 8; ++i)
        EXPECT_TRUE(enabled[i]) << texts[static_cast<qsizetype>(i)].toStdString();
    view->ViewCamera(*camera);
}

INSTANTIATE_TEST_SUITE_P(Languages, PaneMenuTest, testing::Values(LANG_ENGLISH_US, LANG_CHINESE_PRC),
                         [](const testing::TestParamInfo<LANGID>& c) {
                             return std::string(c.param == LANG_CHINESE_PRC ? "zh" : "en");
                         });

// The snapshot is the frame at its own size in the colours ffmpeg draws it in; the extension
// typed picks the writer, and a name without one gets a PNG.
TEST_F(SessionOutputsTest, SavePictureWritesTheShownFrameAsFfmpegDrawsIt)
{
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    // With a single frame in the source, whichever one is on show when the picture is saved is
    // known.
    source->frames = {Yuy2Frame(2)};
    Play();
    QString error;
    EXPECT_TRUE(WaitForFrames(2));
    const QString png = dir.filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(view->Outputs().SavePicture(png, &error)) << error.toStdString();

    const QString raw = dir.filePath(QStringLiteral("frame.yuv"));
    WriteAll(raw, Bytes(source->frames.front()));
    const QString reference = dir.filePath(QStringLiteral("reference.png"));
    // ffmpeg converts the source's untouched YUY2 frame, so the reference owes nothing to the
    // program's own colour conversion.
    ASSERT_EQ(peer_test::Run(ffmpeg, {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuyv422", "-s", "320x240",
                                      "-i", raw, "-frames", "1", reference}),
              0);
    const QImage saved(png);
    ASSERT_EQ(saved.size(), QSize(kWidth, kHeight));
    // Both images are brought to one pixel format first. Two converters may round differently, so
    // closeness is asked for instead of equality: 40 dB corresponds to a root mean square error of
    // about 2.5 levels out of 255.
    const double psnr = image_test::Psnr(saved.convertToFormat(QImage::Format_RGB32),
                                         QImage(reference).convertToFormat(QImage::Format_RGB32));
    RecordProperty("psnr_db", QString::number(psnr, 'f', 1).toStdString());
    EXPECT_GE(psnr, 40.0) << "PSNR " << psnr << " dB";

    const std::pair<const char*, const char*> kinds[] = {{"shot.jpg", "jpeg"}, {"shot.bmp", "bmp"}, {"shot", "png"}};
    for (const auto& [file, format] : kinds) {
        const QString path = dir.filePath(QString::fromLatin1(file));
        ASSERT_TRUE(view->Outputs().SavePicture(path, &error)) << error.toStdString();
        QImageReader reader(path);
        // The format is read from the file's bytes, so a .jpg name holding PNG data would fail
        // here.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray(format)) << file;
        EXPECT_EQ(reader.size(), QSize(kWidth, kHeight)) << file;
    }
    // A folder that does not exist: the reason comes back, nothing is claimed.
    EXPECT_FALSE(view->Outputs().SavePicture(dir.filePath(QStringLiteral("no/such/shot.png")), &error));
    EXPECT_FALSE(error.isEmpty());
}

// The recording holds the grabber's frames in order, as ffmpeg reads them, at the session's
// size and rate; Record becomes Stop Recording meanwhile.
TEST_F(SessionOutputsTest, RecordingHoldsTheGrabbersFramesAsFfmpegReadsThem)
{
    if (ffmpeg.isEmpty() || peer_test::FindProgram(QStringLiteral("ffprobe")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    Play();
    const QString path = dir.filePath(QStringLiteral("out.y4m"));
    QString error;
    ASSERT_TRUE(view->Outputs().StartRecording(path, &error)) << error.toStdString();
    // Asks the view for the item's text the way a menu does before it is shown.
    CCmdUI item(ID_RECORD);
    item.DoUpdate(view.get(), TRUE);
    EXPECT_EQ(item.GetText(), QStringLiteral("Stop &Recording"));
    // Twelve frames go more than twice round the five, so the order is checked across the wrap as
    // well.
    ASSERT_TRUE(test_env::PumpUntil([&] { return view->Outputs().Counters().recorded >= 12; }, 10000));
    Choose(ID_RECORD); // Stop Recording
    EXPECT_FALSE(view->Outputs().IsRecording());
    // Read after recording has stopped, when the number is final: it has to equal the count of
    // frames ffmpeg finds in the file.
    const SessionCounters counters = view->Outputs().Counters();
    // A dropped frame would leave a gap in the cycle, so this tells a slow writer apart from a
    // wrong order in the check below.
    EXPECT_EQ(counters.recordDropped, 0u);
    view->ViewCamera(*camera);

    const QString listing = dir.filePath(QStringLiteral("out.md5"));
    ASSERT_EQ(peer_test::Run(ffmpeg, {"-v", "error", "-y", "-i", path, "-f", "framemd5", listing}), 0);
    ExpectCyclicFrames(FrameHashes(listing), ExpectedRecordedHashes(), static_cast<int>(counters.recorded));

    QByteArray errors;
    const QString ffprobe = peer_test::FindProgram(QStringLiteral("ffprobe"));
    const QString out = dir.filePath(QStringLiteral("probe.ini"));
    ASSERT_EQ(peer_test::Run(ffprobe,
                             {"-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=width,height,r_frame_rate,pix_fmt", "-of", "default=nw=1", "-o", out, path},
                             &errors),
              0)
        << errors.toStdString();
    const QString probed = QString::fromLatin1(ReadAll(out));
    EXPECT_TRUE(probed.contains(QStringLiteral("width=320"))) << probed.toStdString();
    EXPECT_TRUE(probed.contains(QStringLiteral("height=240"))) << probed.toStdString();
    EXPECT_TRUE(probed.contains(QStringLiteral("r_frame_rate=25/1"))) << probed.toStdString();
    // Both names stand for the same planar 4:2:0 layout and differ in the declared value range, so
    // either is accepted.
    EXPECT_TRUE(probed.contains(QStringLiteral("pix_fmt=yuvj420p")) ||
                probed.contains(QStringLiteral("pix_fmt=yuv420p")))
        << probed.toStdString();
}

// A disk that fills up ends the recording with one message naming the file, and the file keeps
// every whole frame written before.
TEST_F(SessionOutputsTest, AFullDiskStopsTheRecordingWithOneMessageAndAValidFile)
{
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    // The small file system is mounted inside the temporary folder, so the disk that fills up is
    // this one and not the machine's.
    const QString mountPoint = dir.filePath(QStringLiteral("tiny"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    // Room for the header and three frames of 115,206 bytes, and part of a fourth.
    if (::mount("tmpfs", mountPoint.toLocal8Bit().constData(), "tmpfs", 0, "size=400k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
    QStringList messages;
    {
        // Answers each message box at once with OK and keeps its text; a real box would wait for a
        // user.
        message_box::ScopedHandler boxes([&](const QString&, const QString& text, unsigned) {
            messages << text;
            return IDOK;
        });
        Play();
        const QString path = mountPoint + QStringLiteral("/full.y4m");
        QString error;
        ASSERT_TRUE(view->Outputs().StartRecording(path, &error)) << error.toStdString();
        // The message has to reach the event loop, so events are pumped until it does.
        ASSERT_TRUE(test_env::PumpUntil([&] { return !messages.isEmpty(); }, 15000)) << "no message came";
        EXPECT_FALSE(view->Outputs().IsRecording());
        // More frames come; no second message does.
        const std::uint64_t received = view->Grabber().FramesReceived();
        // The result is left unused: this just gives ten further frames the chance to raise a
        // second message before the count is checked.
        test_env::PumpUntil([&] { return view->Grabber().FramesReceived() >= received + 10; }, 5000);
        view->ViewCamera(*camera);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().contains(path)) << messages.front().toStdString();
        // The reason must appear in the system's own words for a full disk.
        EXPECT_TRUE(messages.front().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << messages.front().toStdString();

        const QByteArray written = ReadAll(path);
        // A Y4M file begins with one line of text. In an empty or missing file indexOf gives -1,
        // so header becomes 0 and the assertion below stops the test.
        const qsizetype header = written.indexOf('\n') + 1;
        // Six bytes for "FRAME" and its newline, then 115,200 of picture: 115,206. Three frames
        // take 345,618 bytes; a fourth would need 460,824, more than the 409,600 of the mount, so
        // its written part has to be gone again for the remainder to be 0.
        const qsizetype frameBytes = 6 + kWidth * kHeight * 3 / 2;
        ASSERT_GT(header, 0);
        EXPECT_EQ((written.size() - header) % frameBytes, 0) << "a frame was left cut short";
        const qsizetype frames = (written.size() - header) / frameBytes;
        EXPECT_GE(frames, 1);
        const QString listing = dir.filePath(QStringLiteral("full.md5"));
        EXPECT_EQ(peer_test::Run(ffmpeg, {"-v", "error", "-y", "-i", path, "-f", "framemd5", listing}), 0);
        // ffmpeg must find as many frames as the file's length allows for.
        EXPECT_EQ(FrameHashes(listing).size(), frames);
    }
    ::umount2(mountPoint.toLocal8Bit().constData(), MNT_DETACH);
}

// Sending: GStreamer's depayloader takes every frame from the dialog's destination, and ffmpeg
// takes them with the description the dialog saved; both get the 4:2:2 frames byte for byte.
TEST_F(SessionOutputsTest, SentFramesReachGStreamerAndFfmpegByteForByte)
{
    const QString gst = peer_test::FindProgram(QStringLiteral("gst-launch-1.0"));
    if (ffmpeg.isEmpty() || gst.isEmpty())
        GTEST_SKIP() << "ffmpeg or gst-launch-1.0 is not installed";
    constexpr int kFrames = 12;
    QStringList expected;
    QByteArray expectedBytes;
    std::vector<QByteArray> sentFrames;
    // Goes through the grabber's 4:2:0 step before 4:2:2, because that is the path a sent frame
    // takes; converting the YUY2 frame directly would give different chroma on the even rows.
    for (const std::vector<BYTE>& frame : source->frames)
        sentFrames.push_back(Bytes(Sent422(Grabbed(frame))));
    // MD5 of each frame's raw bytes, which is also what framemd5 lists, so one list serves both
    // receivers.
    for (const QByteArray& frame : sentFrames)
        expected << QString::fromLatin1(QCryptographicHash::hash(frame, QCryptographicHash::Md5).toHex());
    const unsigned port = test_env::FreeUdpPort();
    Play();

    // GStreamer first, listening before anything is sent.
    const QString received = dir.filePath(QStringLiteral("gst.raw"));
    // The caps stand in for a session description: size, sampling and payload type 96 must agree
    // with what the pane sends, or the frames can't be put together.
    peer_test::Child depay(gst, {"-q", "udpsrc", QStringLiteral("port=%1").arg(port),
                                 "caps=application/x-rtp,media=video,clock-rate=90000,encoding-name=RAW,"
                                 "sampling=YCbCr-4:2:2,depth=(string)8,width=(string)320,height=(string)240,payload=96",
                                 // identity ends the stream as the buffer after the last wanted one comes.
                                 "!", "rtpvrawdepay", "!", "identity", QStringLiteral("eos-after=%1").arg(kFrames + 1),
                                 "!", "filesink", QStringLiteral("location=%1").arg(received)});
    ASSERT_TRUE(depay.Started());
    // UDP packets sent before the socket is bound are lost, so sending waits for the port to
    // appear in the kernel's table.
    ASSERT_TRUE(test_env::PumpUntil([&] { return Listening(port); }, 10000)) << "GStreamer does not listen";

    // The dialog: its defaults, a destination typed, the look-up, the description saved.
    const QString sdpPath = dir.filePath(QStringLiteral("vidmo.sdp"));
    QString shownSdp;
    QString defaults;
    // The command below runs the dialog modally and returns once it is closed, so the callback is
    // queued first and drives the dialog from inside its event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<SendVideoDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        defaults = dialog->Host()->text() + QLatin1Char(':') + QString::number(dialog->Port()->value());
        // The spaces around the address are deliberate input: the look-up has to succeed in spite
        // of them.
        dialog->Host()->setText(QStringLiteral(" 127.0.0.1 "));
        dialog->Port()->setValue(static_cast<int>(port));
        dialog->StartButton()->click();
        // The description appears after the look-up has finished and sending has begun, so events
        // are pumped inside the callback until there is text.
        test_env::PumpUntil([&]() -> bool { return !dialog->Sdp().isEmpty(); }, 10000);
        shownSdp = dialog->Sdp();
        QDir().mkpath(QStringLiteral("/tmp/vidmo-shots"));
        dialog->grab().save(QStringLiteral("/tmp/vidmo-shots/send-video-dialog.png"));
        QString error;
        EXPECT_TRUE(dialog->SaveSdp(sdpPath, &error)) << error.toStdString();
        // Closes the dialog without ending the sending, as the check after the command confirms.
        dialog->reject();
    });
    Choose(ID_SEND_VIDEO);
    EXPECT_EQ(defaults, QStringLiteral("127.0.0.1:5004"));
    ASSERT_TRUE(view->Outputs().IsSending()) << shownSdp.toStdString();
    EXPECT_TRUE(shownSdp.contains(QStringLiteral("a=fmtp:96 sampling=YCbCr-4:2:2; width=320; height=240")))
        << shownSdp.toStdString();
    EXPECT_EQ(depay.Wait(20000), 0) << depay.Errors().toStdString();
    Choose(ID_SEND_VIDEO); // Stop Sending
    EXPECT_FALSE(view->Outputs().IsSending());
    EXPECT_EQ(view->Outputs().Counters().sendDropped, 0u);
    const QByteArray got = ReadAll(received);
    // 12 x 153,600 = 1,843,200 bytes. The exact size is required before the file is cut at fixed
    // offsets, as raw output has no marks between frames.
    ASSERT_EQ(got.size(), kFrames * kWidth * kHeight * 2);
    QStringList gstHashes;
    for (int i = 0; i < kFrames; ++i)
        gstHashes << QString::fromLatin1(
            QCryptographicHash::hash(got.mid(i * kWidth * kHeight * 2, kWidth * kHeight * 2), QCryptographicHash::Md5)
                .toHex());
    ExpectCyclicFrames(gstHashes, expected, kFrames);

    // ffmpeg from the saved description, to the same destination.
    const QString listing = dir.filePath(QStringLiteral("ffmpeg.md5"));
    // ffmpeg opens the description as a file and the stream it names over RTP and UDP, so each of
    // these protocols has to be on the list.
    peer_test::Child reader(ffmpeg, {"-v", "error", "-y", "-protocol_whitelist", "file,udp,rtp", "-i", sdpPath,
                                     "-frames:v", QString::number(kFrames), "-f", "framemd5", listing});
    ASSERT_TRUE(reader.Started());
    // GStreamer has exited by now and given the port back, so a listener found here is ffmpeg.
    ASSERT_TRUE(test_env::PumpUntil([&] { return Listening(port); }, 10000)) << "ffmpeg does not listen";
    // Starts sending without the dialog this time, to the same address and port.
    const SendVideoDialog::Started again = view->Outputs().StartSending(
        DatagramSender::Resolve("127.0.0.1", port).address);
    ASSERT_TRUE(again.error.isEmpty()) << again.error.toStdString();
    // ffmpeg is already reading the description saved earlier, so the new stream has to match it
    // word for word.
    EXPECT_EQ(again.sdp, shownSdp);
    EXPECT_TRUE(test_env::PumpUntil([&] { return reader.Finished(); }, 20000)) << reader.Errors().toStdString();
    EXPECT_EQ(reader.ExitCode(), 0) << reader.Errors().toStdString();
    // Ends the session while the sending is still on; the listing is complete by then, as ffmpeg
    // has exited.
    view->ViewCamera(*camera);
    ExpectCyclicFrames(FrameHashes(listing), expected, kFrames);
}

} // namespace

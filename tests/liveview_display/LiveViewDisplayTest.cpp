// The camera view on the real graph and renderers under X: colour bars from a test source reach
// the pane through the grabber, letterboxed, and follow a resize. Screenshots go to /tmp/vidmo-shots.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

#include "app/resources/ids/Resource.h"
#include "catalogue/record/CameraItem.h"
#include "liveview/CameraView.h"
#include "platform/framework/ProfileStore.h"
#include "platform/framework/WinApp.h"
#include "platform/media/filters/FilterClasses.h"
#include "platform/media/graph/GraphClasses.h"
#include "platform/media/render/RendererClasses.h"
#include "tests/fakes/TestSourceFilter.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Plays a synthetic colour bar stream through the real graph and each renderer, and judges the
// result by the pixels of window screenshots. The fixture fills every sample with one prepared
// YUYV frame, hands the source to a camera record in place of a capture filter, and shows the view
// in a window of known size. Each test picks a renderer by its menu command, starts the camera
// with ViewCamera and stops it with a second call. The renderer must be picked before the camera
// is started.
constexpr LONG kWidth = 320;
constexpr LONG kHeight = 240;
// In units of 100 ns: 400000 is 40 ms, or 25 frames a second.
constexpr REFERENCE_TIME kFrameTime = 400000;

struct Bar {
    BYTE y, cb, cr;
    int r, g, b;
};

// 100% colour bars in BT.601 limited range, and the colours they stand for.
constexpr std::array<Bar, 8> kBars = {{{235, 128, 128, 255, 255, 255},
                                       {210, 16, 146, 255, 255, 0},
                                       {170, 166, 16, 0, 255, 255},
                                       {145, 54, 34, 0, 255, 0},
                                       {106, 202, 222, 255, 0, 255},
                                       {81, 90, 240, 255, 0, 0},
                                       {41, 240, 110, 0, 0, 255},
                                       {16, 128, 128, 0, 0, 0}}};

// Builds one packed 4:2:2 frame of 320 * 240 * 2 = 153600 bytes, with eight vertical bars of 40
// pixels.
std::vector<BYTE> YuyvBars()
{
    std::vector<BYTE> frame(static_cast<std::size_t>(kWidth * kHeight * 2));
    for (LONG y = 0; y < kHeight; ++y) {
        for (LONG pair = 0; pair < kWidth / 2; ++pair) {
            // Works in pixel pairs, since two neighbours share one Cb and one Cr. Pair 20 is pixel
            // 40, and 40 * 8 / 320 = 1 starts the second bar; the last pair, 159, gives 2544 / 320
            // = 7, so the index stays in range.
            const Bar& bar = kBars[static_cast<std::size_t>(pair * 2 * 8 / kWidth)];
            BYTE* p = frame.data() + (y * kWidth + pair * 2) * 2;
            p[0] = bar.y;
            p[1] = bar.cb;
            p[2] = bar.y;
            p[3] = bar.cr;
        }
    }
    return frame;
}

// Compares each channel by itself, limits included. The default leaves room for colour conversion
// and scaling; the letterbox checks pass a tighter 16.
bool Near(QRgb pixel, int r, int g, int b, int tolerance = 40)
{
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
           std::abs(qBlue(pixel) - b) <= tolerance;
}

struct RendererCase {
    const char* label;
    UINT command;
};

std::ostream& operator<<(std::ostream& os, const RendererCase& c) { return os << c.label; }

class LiveViewDisplayTest : public testing::TestWithParam<RendererCase> {
protected:
    // Runs once before the first test of the suite, so that the graph, filter and renderer classes
    // are registered by the time a view needs them.
    static void SetUpTestSuite()
    {
        RegisterGraphClasses();
        RegisterFilterClasses();
        RegisterRendererClasses();
    }

    void SetUp() override
    {
        if (!test_env::HasRealDisplay())
            GTEST_SKIP() << "needs a real X server (run under Xvfb)";
        // A settings file of its own, deleted before each test, so that nothing saved by an
        // earlier test or run affects the view.
        profile_store::SetLocation(QStringLiteral("Quarnel"), QStringLiteral("VidmoLiveViewDisplayTest"));
        QFile::remove(profile_store::FilePath());
        source = MakeCom<TestSourceFilter>(kWidth, kHeight);
        // The frame is built once and moved into the script, which copies it into every sample.
        // The sample's buffer must hold at least the whole frame.
        source->Stream().script = [bars = YuyvBars()](IMediaSample* sample, int index) {
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            std::memcpy(data, bars.data(), bars.size());
            sample->SetActualDataLength(static_cast<LONG>(bars.size()));
            // Frames follow each other without gaps: index 3 runs from 1200000 to 1600000, that is
            // from 120 to 160 ms.
            REFERENCE_TIME start = index * kFrameTime;
            REFERENCE_TIME stop = start + kFrameTime;
            sample->SetTime(&start, &stop);
            sample->SetSyncPoint(TRUE);
            return S_OK;
        };
        camera = std::make_unique<CameraItem>(CaptureDevice);
        camera->width = kWidth;
        camera->height = kHeight;
        camera->filter = ComPtr<IBaseFilter>(source.get());
        view = std::make_unique<CCameraView>();
        ASSERT_TRUE(view->Create(nullptr, 0, nullptr));
        view->GetSafeHwnd()->resize(480, 240);
        view->GetSafeHwnd()->show();
        // X shows windows asynchronously, so events have to be processed before the first
        // screenshot can be taken.
        ASSERT_TRUE(test_env::PumpUntil([&] { return view->GetSafeHwnd()->isVisible(); }, 5000));
    }

    void TearDown() override
    {
        // The view goes first, because it was given the camera by reference. This also runs after
        // a skipped SetUp, when both pointers are still null.
        view.reset();
        camera.reset();
    }

    QImage Shot(const std::string& name)
    {
        return test_env::WindowShot(view->GetSafeHwnd(), QString::fromStdString(name));
    }

    // Waits until the pane shows the bars inside picture (a rectangle of the window).
    bool WaitForBars(const QRect& picture, const std::string& name, QImage* shot)
    {
        // Each try overwrites the caller's image, so after a timeout it holds the last screenshot,
        // ready for Describe.
        const auto barsShow = [&] {
            *shot = Shot(name);
            for (std::size_t i = 0; i < kBars.size(); ++i) {
                // The middle of bar i, away from the blurred edges: in a picture 320 wide these
                // are 20, 60 and so on up to 300, plus the picture's left edge.
                const int x = picture.left() + static_cast<int>((2 * i + 1) * picture.width() / 16);
                const QRgb pixel = shot->pixel(x, picture.center().y());
                if (!Near(pixel, kBars[i].r, kBars[i].g, kBars[i].b))
                    return false;
            }
            return true;
        };
        return test_env::PumpUntil(barsShow, 5000);
    }

    // Reads the same eight points as WaitForBars, so a failure message lists the colours that were
    // compared.
    static std::string Describe(const QImage& shot, const QRect& picture)
    {
        std::string text;
        for (std::size_t i = 0; i < kBars.size(); ++i) {
            const int x = picture.left() + static_cast<int>((2 * i + 1) * picture.width() / 16);
            const QRgb p = shot.pixel(x, picture.center().y());
            text += " (" + std::to_string(qRed(p)) + "," + std::to_string(qGreen(p)) + "," + std::to_string(qBlue(p)) +
                    ")";
        }
        return text;
    }

    // Declared before the view, so the application object exists first and is destroyed last.
    CWinApp app_{QStringLiteral("Vidmo")};
    ComPtr<TestSourceFilter> source;
    std::unique_ptr<CameraItem> camera;
    std::unique_ptr<CCameraView> view;
};

TEST_P(LiveViewDisplayTest, ShowsTheVideoLetterboxedAndFollowsAResize)
{
    ASSERT_TRUE(view->OnCmdMsg(GetParam().command, CN_COMMAND, nullptr, nullptr));
    view->ViewCamera(*camera);
    ASSERT_EQ(camera->active, 1) << "the graph did not run";
    ASSERT_TRUE(view->HasRenderer()) << "the " << GetParam().label << " strategy did not attach";
    const std::string label = GetParam().label;

    // 480 x 240 holds a 4:3 picture of 320 x 240, with black bars left and right.
    QImage shot;
    // The height is the limit: 240 * 4 / 3 = 320, and the spare 160 pixels split into 80 on each
    // side. The points at x = 20 and x = 460 below lie in those strips.
    const QRect wide(80, 0, 320, 240);
    EXPECT_TRUE(WaitForBars(wide, "liveview-" + label + "-wide", &shot)) << Describe(shot, wide);
    EXPECT_TRUE(Near(shot.pixel(20, 120), 0, 0, 0, 16));
    EXPECT_TRUE(Near(shot.pixel(460, 120), 0, 0, 0, 16));

    // 320 x 400 holds it as 320 x 240, with black bars above and below.
    view->GetSafeHwnd()->resize(320, 400);
    // Now the width is the limit: 320 * 3 / 4 = 240, which leaves (400 - 240) / 2 = 80 above and
    // below. The points at y = 20 and y = 380 lie there.
    const QRect tall(0, 80, 320, 240);
    EXPECT_TRUE(WaitForBars(tall, "liveview-" + label + "-tall", &shot)) << Describe(shot, tall);
    EXPECT_TRUE(Near(shot.pixel(160, 20), 0, 0, 0, 16));
    EXPECT_TRUE(Near(shot.pixel(160, 380), 0, 0, 0, 16));

    // Viewing the camera that is already running stops it.
    view->ViewCamera(*camera);
    EXPECT_EQ(camera->active, 0);
}

// The graph's Render must take the stream through the Sample Grabber, which the view adds after
// the renderer, so that every frame reaches the callback on its way to the screen.
TEST_P(LiveViewDisplayTest, TheGrabberConvertsTheFramesOnTheWay)
{
    ASSERT_TRUE(view->OnCmdMsg(GetParam().command, CN_COMMAND, nullptr, nullptr));
    view->ViewCamera(*camera);
    ASSERT_EQ(camera->active, 1);
    QImage shot;
    EXPECT_TRUE(WaitForBars(QRect(80, 0, 320, 240), "liveview-" + std::string(GetParam().label) + "-grabber", &shot));
    // Stops the camera first, so the grabbed frame is read when the graph no longer runs.
    view->ViewCamera(*camera);
    // White luma at the left, black at the right, and the yellow bar's Cb in the Cb plane.
    const BYTE* frame = view->Grabber().Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame[0], 235);
    EXPECT_EQ(frame[kWidth - 1], 16);
    // The luma plane takes 320 * 240 = 76800 bytes and the Cb plane follows. Its rows are 160
    // samples wide, 20 to a bar, so offset 20 is the first yellow sample. Yellow has Cb 16 but Cr
    // 146, so swapped chroma planes would fail here.
    EXPECT_EQ(frame[kWidth * kHeight + kWidth / 2 / 8], 16);
}

// Runs both tests once per renderer; the label names the test and also its screenshots.
INSTANTIATE_TEST_SUITE_P(Renderers, LiveViewDisplayTest,
                         testing::Values(RendererCase{"EVR", ID_VIEW_EVR}, RendererCase{"VMR9", ID_VIEW_VMR9},
                                         RendererCase{"VMR7", ID_VIEW_VMR7}),
                         [](const testing::TestParamInfo<RendererCase>& row) { return std::string(row.param.label); });

} // namespace

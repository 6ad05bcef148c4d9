// Colour bars streamed into each renderer under a real X server and read back from the screen.
#include <gtest/gtest.h>

#include "tests/platform/media/render/RendererHarness.h"
#include "tests/support/TestEnvironment.h"

namespace {
// Streams known colour bars through each renderer into a window and compares sampled screen pixels
// with the expected colours. One harness per case goes through three destinations in turn, a wide
// window, a square one and an inset, so the later steps also prove that a running renderer follows
// a change. Each step sets the destination, streams frames, and takes the screenshot once the wait
// has succeeded. The tolerance, per channel, leaves room for rounding in YUV conversion and
// scaling.
constexpr int kTolerance = 16;

struct PixelCase {
    RendererKind kind;
    DWORD fourcc;
};

// Any layout other than YUY2 and YV12 is labelled i420, so a fourth layout needs its own branch
// here, or two cases would share a test name and screenshot names.
std::string CaseName(const PixelCase& c)
{
    const char* layout = c.fourcc == FOURCC_YUY2 ? "yuy2" : c.fourcc == FOURCC_YV12 ? "yv12" : "i420";
    return KindName(c.kind) + "-" + layout;
}

// Checks the eight bars across the picture rectangle and black in each band around it.
void ExpectPicture(const QImage& shot, const QRect& picture, const std::vector<QRect>& bands)
{
    ASSERT_FALSE(shot.isNull());
    for (std::size_t bar = 0; bar < colour_bars::kBars.size(); ++bar) {
        // Samples the centre of each bar, away from edges that scaling blends. For a picture at 80
        // and 480 wide, bar 0 is read at 80 + 480 / 16 = 110 and bar 7 at 530.
        const int x = picture.left() + static_cast<int>((2 * bar + 1) * picture.width() / 16);
        for (int y : {picture.top() + picture.height() / 4, picture.center().y(), picture.bottom() - picture.height() / 4}) {
            const QColor got = shot.pixelColor(x, y);
            const colour_bars::Rgb& want = colour_bars::kBars[bar];
            EXPECT_NEAR(got.red(), want.r, kTolerance) << "bar " << bar << " at " << x << "," << y;
            EXPECT_NEAR(got.green(), want.g, kTolerance) << "bar " << bar << " at " << x << "," << y;
            EXPECT_NEAR(got.blue(), want.b, kTolerance) << "bar " << bar << " at " << x << "," << y;
        }
    }
    for (const QRect& band : bands) {
        // QRect corners are inclusive: a band of 80 columns from 0 ends at column 79, right beside
        // the picture, so a picture one column too wide is caught.
        for (const QPoint p : {band.topLeft(), band.center(), band.bottomRight()}) {
            const QColor got = shot.pixelColor(p);
            EXPECT_LE(got.red() + got.green() + got.blue(), 3 * 4) << "band pixel " << p.x() << "," << p.y();
        }
    }
}

class RendererPixels : public testing::TestWithParam<PixelCase> {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so no harness is built without a
        // display.
        if (!test_env::HasRealDisplay())
            GTEST_SKIP() << "needs a real X display (run under Xvfb)";
    }
};

TEST_P(RendererPixels, BarsLetterboxAndResize)
{
    const PixelCase& c = GetParam();
    const std::string name = CaseName(c);
    // A 4:3 frame in a 16:9 window: black bands left and right.
    RendererHarness harness(c.kind, VideoFormat{c.fourcc, 320, 240}, 640, 360);
    ASSERT_EQ(harness.Error(), "");
    ASSERT_EQ(harness.SetDestination(RECT{0, 0, 640, 360}), S_OK);
    ASSERT_EQ(harness.Run(), S_OK);
    ASSERT_TRUE(harness.StreamAndWait(3));
    ExpectPicture(harness.Screenshot(name + "-pillarbox"), QRect(80, 0, 480, 360),
                  {QRect(0, 0, 80, 360), QRect(560, 0, 80, 360)});

    // The window becomes square; the view sets the new client rectangle: bands above and below.
    harness.Window().resize(400, 400);
    // A resize reaches the window through the event loop, so the new destination waits until both
    // sides report 400.
    ProcessEventsUntil([&] { return harness.Window().width() == 400 && harness.Window().height() == 400; });
    ASSERT_EQ(harness.SetDestination(RECT{0, 0, 400, 400}), S_OK);
    ASSERT_TRUE(harness.StreamAndWait(2));
    ExpectPicture(harness.Screenshot(name + "-letterbox"), QRect(0, 50, 400, 300),
                  {QRect(0, 0, 400, 50), QRect(0, 350, 400, 50)});

    // A destination smaller than the window: the picture stays inside it.
    ASSERT_EQ(harness.SetDestination(RECT{100, 100, 300, 250}), S_OK);
    ASSERT_TRUE(harness.StreamAndWait(2));
    // 200x150 is already 4:3, so the picture fills its destination and there are no bands to
    // check.
    ExpectPicture(harness.Screenshot(name + "-inset"), QRect(100, 100, 200, 150), {});
    harness.Stop();
}

INSTANTIATE_TEST_SUITE_P(All, RendererPixels,
                         testing::Values(PixelCase{RendererKind::Enhanced, FOURCC_YUY2},
                                         PixelCase{RendererKind::Enhanced, FOURCC_I420},
                                         PixelCase{RendererKind::Enhanced, FOURCC_YV12},
                                         PixelCase{RendererKind::Mixing9, FOURCC_YUY2},
                                         PixelCase{RendererKind::Mixing9, FOURCC_I420},
                                         PixelCase{RendererKind::Mixing9, FOURCC_YV12},
                                         PixelCase{RendererKind::Mixing7, FOURCC_YUY2},
                                         PixelCase{RendererKind::Mixing7, FOURCC_I420},
                                         PixelCase{RendererKind::Mixing7, FOURCC_YV12}),
                         [](const testing::TestParamInfo<PixelCase>& info) {
                             std::string n = CaseName(info.param);
                             // GoogleTest allows only letters, digits and underscores in parameter
                             // names, so the dashes are replaced.
                             for (char& ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });
} // namespace

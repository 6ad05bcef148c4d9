// Colour bars streamed into each renderer under a real X server and read back from the screen.
#include <gtest/gtest.h>

#include <thread>

#include "tests/platform/media/render_display/RendererHarness.h"
#include "tests/support/TestEnvironment.h"

namespace {
// Streams known pictures into the renderers and compares what the screen shows with what was sent.
// One suite crosses three renderers with three frame layouts and takes each pair through a wide
// window, a square one and a small destination; the other sends an odd-width frame and checks it
// column by column. Both use the harness in the same order: error check, destination, run, frames
// from a second thread, a wait until one is drawn, screenshot. The tolerance is the distance
// allowed in each colour channel of a bar.
constexpr int kTolerance = 16;

struct PixelCase {
    RendererKind kind;
    DWORD fourcc;
};

// Gives names such as vmr9-yv12, used for the screenshots and, with the dash replaced, for the
// tests. A fourcc other than YUY2 and YV12 is called i420.
std::string CaseName(const PixelCase& c)
{
    const char* layout = c.fourcc == FOURCC_YUY2 ? "yuy2" : c.fourcc == FOURCC_YV12 ? "yv12" : "i420";
    return KindName(c.kind) + "-" + layout;
}

// Checks the eight bars across the picture rectangle and black in each band around it.
void ExpectPicture(const QImage& shot, const QRect& picture, const std::vector<QRect>& bands)
{
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_FALSE(shot.isNull());
    for (std::size_t bar = 0; bar < colour_bars::kBars.size(); ++bar) {
        // The width is cut into sixteenths and the odd ones are the bars' centres. With left 80
        // and width 480, bar 0 is read at 110 and bar 7 at 530, well away from the blurred edges.
        const int x = picture.left() + static_cast<int>((2 * bar + 1) * picture.width() / 16);
        for (int y :
             {picture.top() + picture.height() / 4, picture.center().y(), picture.bottom() - picture.height() / 4}) {
            const QColor got = shot.pixelColor(x, y);
            const colour_bars::Rgb& want = colour_bars::kBars[bar];
            EXPECT_NEAR(got.red(), want.r, kTolerance) << "bar " << bar << " at " << x << "," << y;
            EXPECT_NEAR(got.green(), want.g, kTolerance) << "bar " << bar << " at " << x << "," << y;
            EXPECT_NEAR(got.blue(), want.b, kTolerance) << "bar " << bar << " at " << x << "," << y;
        }
    }
    for (const QRect& band : bands) {
        // QRect's bottomRight is the last pixel inside, (79, 359) for the left band of the wide
        // window.
        for (const QPoint p : {band.topLeft(), band.center(), band.bottomRight()}) {
            const QColor got = shot.pixelColor(p);
            // The three channels together may reach 12. The window's own grey adds up to 384, so a
            // band left unpainted fails.
            EXPECT_LE(got.red() + got.green() + got.blue(), 3 * 4) << "band pixel " << p.x() << "," << p.y();
        }
    }
}

class RendererPixels : public testing::TestWithParam<PixelCase> {
protected:
    void SetUp() override
    {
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
    // 320 x 240 grows by 1.5 to 480 x 360, limited by the height, which leaves (640 - 480) / 2 =
    // 80 columns on each side.
    ExpectPicture(harness.Screenshot(name + "-pillarbox"), QRect(80, 0, 480, 360),
                  {QRect(0, 0, 80, 360), QRect(560, 0, 80, 360)});

    // The window becomes square; the view sets the new client rectangle: bands above and below.
    harness.Window().resize(400, 400);
    // The window system carries out the resize later, so the new size is awaited before the
    // destination is set.
    test_env::PumpUntil([&] { return harness.Window().width() == 400 && harness.Window().height() == 400; }, 5000);
    ASSERT_EQ(harness.SetDestination(RECT{0, 0, 400, 400}), S_OK);
    ASSERT_TRUE(harness.StreamAndWait(2));
    // Now the width is the limit: 400 x 300, with 50 rows left above and below.
    ExpectPicture(harness.Screenshot(name + "-letterbox"), QRect(0, 50, 400, 300),
                  {QRect(0, 0, 400, 50), QRect(0, 350, 400, 50)});

    // A destination smaller than the window: the picture stays inside it.
    ASSERT_EQ(harness.SetDestination(RECT{100, 100, 300, 250}), S_OK);
    ASSERT_TRUE(harness.StreamAndWait(2));
    // The destination is 200 x 150, already 4:3, so the picture fills it and there are no bands to
    // check.
    ExpectPicture(harness.Screenshot(name + "-inset"), QRect(100, 100, 200, 150), {});
    harness.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    All, RendererPixels,
    testing::Values(PixelCase{RendererKind::Enhanced, FOURCC_YUY2}, PixelCase{RendererKind::Enhanced, FOURCC_I420},
                    PixelCase{RendererKind::Enhanced, FOURCC_YV12}, PixelCase{RendererKind::Mixing9, FOURCC_YUY2},
                    PixelCase{RendererKind::Mixing9, FOURCC_I420}, PixelCase{RendererKind::Mixing9, FOURCC_YV12},
                    PixelCase{RendererKind::Mixing7, FOURCC_YUY2}, PixelCase{RendererKind::Mixing7, FOURCC_I420},
                    PixelCase{RendererKind::Mixing7, FOURCC_YV12}),
    [](const testing::TestParamInfo<PixelCase>& row) {
        // GoogleTest allows only letters, digits and underscores in these names.
        std::string n = CaseName(row.param);
        for (char& ch : n)
            if (ch == '-')
                ch = '_';
        return n;
    });
// An odd-width YUY2 frame drawn one to one: pairs of pixels alternate dark and bright, so a
// renderer that walks the padded rows at the wrong pace shows the wrong pair's shade in the
// right half of the picture.
class OddWidthPairs : public testing::TestWithParam<RendererKind> {
protected:
    void SetUp() override
    {
        if (!test_env::HasRealDisplay())
            GTEST_SKIP() << "needs a real X display (run under Xvfb)";
    }
};

TEST_P(OddWidthPairs, EveryColumnShowsItsOwnPixel)
{
    constexpr int kWidth = 175;
    constexpr int kHeight = 16;
    // 175 pixels need 88 pairs, so a row is 352 bytes and its last pair holds one pixel that is
    // not shown.
    constexpr int kPairs = (kWidth + 1) / 2;
    // Columns 0 and 1 are dark, 2 and 3 bright, 4 and 5 dark again.
    auto bright = [](int x) { return (x / 2) % 2 == 1; };
    std::vector<BYTE> frame(static_cast<std::size_t>(kPairs) * 4 * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int pair = 0; pair < kPairs; ++pair) {
            BYTE* p = &frame[(static_cast<std::size_t>(y) * kPairs + pair) * 4];
            const BYTE luma = bright(2 * pair) ? 235 : 16;
            // The bytes of a pair are luma, U, luma, V. Chroma of 128 is neutral, so the pair
            // comes out black at luma 16 and white at 235.
            p[0] = luma;
            p[1] = 128;
            p[2] = luma;
            p[3] = 128;
        }
    }
    // Window, destination and frame have the same size, so each column shows one pixel unscaled.
    RendererHarness harness(GetParam(), VideoFormat{FOURCC_YUY2, kWidth, kHeight}, kWidth, kHeight);
    ASSERT_EQ(harness.Error(), "");
    ASSERT_EQ(harness.SetDestination(RECT{0, 0, kWidth, kHeight}), S_OK);
    ASSERT_EQ(harness.Run(), S_OK);
    // StreamAndWait would send colour bars, so its steps are repeated here with the test's own
    // frame.
    const int before = harness.Renderer().Surface().FramesShown();
    HRESULT status = S_OK;
    std::thread streaming([&] {
        for (int i = 0; i < 3 && SUCCEEDED(status); ++i)
            status = harness.Send(frame);
    });
    streaming.join();
    ASSERT_EQ(status, S_OK);
    ASSERT_TRUE(test_env::PumpUntil([&] { return harness.Renderer().Surface().FramesShown() > before; }, 5000));
    const QImage shot = harness.Screenshot(KindName(GetParam()) + "-odd-width-pairs");
    ASSERT_FALSE(shot.isNull());
    // Collected first, so that a shifted picture gives one message with a count, not one for each
    // column.
    std::vector<int> wrong;
    for (int x = 0; x < kWidth; ++x) {
        const bool shownBright = qGray(shot.pixel(x, kHeight / 2)) > 128;
        if (shownBright != bright(x))
            wrong.push_back(x);
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " columns show another pair's pixel, the first at x = "
                               << (wrong.empty() ? -1 : wrong.front());
    harness.Stop();
}

// KindName's results have no dash and can serve as test names unchanged.
INSTANTIATE_TEST_SUITE_P(Renderers, OddWidthPairs,
                         testing::Values(RendererKind::Enhanced, RendererKind::Mixing9, RendererKind::Mixing7),
                         [](const testing::TestParamInfo<RendererKind>& row) { return KindName(row.param); });
} // namespace

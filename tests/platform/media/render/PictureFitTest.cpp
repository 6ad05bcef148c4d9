// Tests of the picture placement rule.
#include "platform/media/render/PictureFit.h"

#include <gtest/gtest.h>

namespace {
// Checks the arithmetic that places a picture inside an area and finds the strips left around it.
// Each FitCase is fed by the parameterised test to Fit, and its rectangle must match exactly,
// rounding included. The AspectRatio tests then cover Place, which fits or stretches by its flag,
// and Borders, which fills a caller's array and returns how many entries count.
struct FitCase {
    SIZE picture;
    RECT area;
    RECT expected;
};

class FitTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitTest, CentresThePictureWithItsShapeKept)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(aspect_ratio::Fit(c.picture, c.area), c.expected);
}

// For the odd sizes, 101 * 1080 / 1920 is 56.8, so the height is 57; the spare 43 rows split into
// 21 above and 22 below.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitTest,
    testing::Values(FitCase{{320, 240}, {0, 0, 640, 480}, {0, 0, 640, 480}},     // same shape: all of it
                    FitCase{{320, 240}, {0, 0, 640, 360}, {80, 0, 560, 360}},    // pillarbox
                    FitCase{{320, 240}, {0, 0, 400, 400}, {0, 50, 400, 350}},    // letterbox
                    FitCase{{176, 144}, {10, 20, 186, 164}, {10, 20, 186, 164}}, // offset area
                    FitCase{{1920, 1080}, {0, 0, 101, 100}, {0, 21, 101, 78}},   // odd sizes round
                    FitCase{{4000, 2}, {0, 0, 100, 100}, {0, 49, 100, 50}},      // never thinner than 1
                    FitCase{{0, 240}, {5, 5, 100, 100}, {5, 5, 5, 5}},           // empty picture
                    FitCase{{320, 240}, {50, 50, 50, 90}, {50, 50, 50, 50}}));   // empty area

TEST(AspectRatio, PlaceStretchesWhenTheShapeIsNotKept)
{
    const RECT area{0, 0, 640, 360};
    EXPECT_EQ(aspect_ratio::Place({320, 240}, area, false), area);
    EXPECT_EQ(aspect_ratio::Place({320, 240}, area, true), (RECT{80, 0, 560, 360}));
}

TEST(AspectRatio, BordersCoverExactlyWhatThePictureLeaves)
{
    const RECT area{0, 0, 640, 360};
    RECT out[4];
    // Only the returned number of entries is checked, left before right and top before bottom.
    ASSERT_EQ(aspect_ratio::Borders(RECT{80, 0, 560, 360}, area, out), 2);
    EXPECT_EQ(out[0], (RECT{0, 0, 80, 360}));
    EXPECT_EQ(out[1], (RECT{560, 0, 640, 360}));
    ASSERT_EQ(aspect_ratio::Borders(RECT{0, 50, 640, 310}, area, out), 2);
    EXPECT_EQ(out[0], (RECT{0, 0, 640, 50}));
    EXPECT_EQ(out[1], (RECT{0, 310, 640, 360}));
    EXPECT_EQ(aspect_ratio::Borders(area, area, out), 0);
    // An empty picture leaves the whole area as a single border.
    ASSERT_EQ(aspect_ratio::Borders(RECT{}, area, out), 1);
    EXPECT_EQ(out[0], area);
}
} // namespace

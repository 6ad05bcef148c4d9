// Tests of the shared placement: the picture is fitted in device pixels at the widget's ratio.
#include "platform/media/render/VideoSurface.h"

#include <gtest/gtest.h>

namespace {
// A drawing path with no widget: only its placement is looked at.
class LayoutOnlySurface : public VideoSurface {
protected:
    MadeWidget CreateWidget(QWidget*) override { return {}; }
    bool FillSlot(int, const Layout&, const BYTE*, std::size_t) override { return false; }
};

struct RatioCase {
    int width;
    int height;
    qreal ratio;
    SIZE deviceTarget;
    RECT devicePicture;
    RECT picture; // the widget pixels that cover the device picture
};

class DevicePixelLayout : public testing::TestWithParam<RatioCase> {};

TEST_P(DevicePixelLayout, FitsThePictureInDevicePixels)
{
    const RatioCase& c = GetParam();
    LayoutOnlySurface surface;
    surface.SetFormat(VideoFormat{FOURCC_YV12, 320, 240});
    surface.OnWidgetResized(c.width, c.height, c.ratio);
    const VideoSurface::Layout layout = surface.CurrentLayout();
    EXPECT_EQ(layout.deviceTarget.cx, c.deviceTarget.cx);
    EXPECT_EQ(layout.deviceTarget.cy, c.deviceTarget.cy);
    EXPECT_EQ(layout.devicePicture, c.devicePicture);
    EXPECT_EQ(layout.picture, c.picture);
}

INSTANTIATE_TEST_SUITE_P(Ratios, DevicePixelLayout,
                         testing::Values(RatioCase{640, 360, 1.0, {640, 360}, {80, 0, 560, 360}, {80, 0, 560, 360}},
                                         RatioCase{640, 360, 2.0, {1280, 720}, {160, 0, 1120, 720}, {80, 0, 560, 360}},
                                         RatioCase{641, 361, 1.5, {962, 542}, {119, 0, 842, 542}, {79, 0, 562, 361}},
                                         RatioCase{401, 300, 1.25, {501, 375}, {0, 0, 500, 375}, {0, 0, 400, 300}},
                                         RatioCase{0, 300, 2.0, {0, 600}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
} // namespace

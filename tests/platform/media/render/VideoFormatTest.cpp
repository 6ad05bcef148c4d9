// Tests of the frame formats a renderer takes: which media types it accepts and where the planes lie.
#include "platform/media/render/VideoFormat.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/media/graph/MediaType.h"

namespace {
// Checks which media types become a frame format and where the planes of a frame lie. Each row of
// the table is built into a media type, goes through VideoFormat::FromMediaType, and must be taken
// or refused as the row says. A separate test lays out one tiny YV12 frame and measures the plane
// pointers against sums done by hand.
struct TypeCase {
    GUID subtype;
    LONG height;
    bool accepted;
    DWORD fourcc;
};

class AcceptedTypes : public testing::TestWithParam<TypeCase> {};

TEST_P(AcceptedTypes, TakesYuy2AndPlanar420Only)
{
    const TypeCase& c = GetParam();
    const MediaType type = MediaType::Video(c.subtype, c.subtype.Data1, 16, 64, c.height, 0);
    VideoFormat format;
    ASSERT_EQ(VideoFormat::FromMediaType(type.get(), &format), c.accepted);
    // A refused row ends here, so the 0 in its fourcc column is never compared.
    if (c.accepted) {
        EXPECT_EQ(format.fourcc, c.fourcc);
        EXPECT_EQ(format.height, 48); // a bottom-up height still means 48 rows
    }
}

INSTANTIATE_TEST_SUITE_P(Types, AcceptedTypes,
                         testing::Values(TypeCase{MEDIASUBTYPE_YUY2, 48, true, FOURCC_YUY2},
                                         TypeCase{MEDIASUBTYPE_I420, -48, true, FOURCC_I420},
                                         TypeCase{MEDIASUBTYPE_IYUV, 48, true, FOURCC_I420},
                                         TypeCase{MEDIASUBTYPE_YV12, 48, true, FOURCC_YV12},
                                         TypeCase{MEDIASUBTYPE_UYVY, 48, false, 0},
                                         TypeCase{MEDIASUBTYPE_RGB32, 48, false, 0},
                                         TypeCase{MEDIASUBTYPE_YUY2, 0, false, 0}));

TEST(FramePlanes, Yv12KeepsItsVPlaneFirstAndOddSizesRoundUp)
{
    const VideoFormat format{FOURCC_YV12, 5, 3};
    // Luma is 5 x 3 = 15 bytes. Chroma rounds up to 3 x 2 = 6 bytes a plane, 27 in all, so V
    // starts at 15 and U at 21.
    EXPECT_EQ(format.FrameBytes(), 15u + 2u * 3u * 2u);
    std::vector<BYTE> frame(format.FrameBytes());
    FramePlanes planes;
    ASSERT_TRUE(FramePlanes::Locate(format, frame.data(), frame.size(), &planes));
    EXPECT_EQ(planes.v, frame.data() + 15);
    EXPECT_EQ(planes.u, frame.data() + 21);
    // 26 bytes, one short of the frame, must be refused.
    EXPECT_FALSE(FramePlanes::Locate(format, frame.data(), frame.size() - 1, &planes));
}
} // namespace

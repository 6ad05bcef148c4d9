// The grabber callback: YUY2 to planar 4:2:0, its bounds on short buffers and odd widths, its sinks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "liveview/GrabberCB.h"

namespace {

// A YUY2 frame whose bytes tell where they came from: luma of pixel (x, y) is (x + 7y) & 0x7F,
// Cb of pair p of row y is 0x80 | ((p + 3y) & 0x3F), Cr is 0xC0 | ((p + 5y) & 0x3F).
BYTE Luma(int x, int y) { return static_cast<BYTE>((x + 7 * y) & 0x7F); }
BYTE Cb(int p, int y) { return static_cast<BYTE>(0x80 | ((p + 3 * y) & 0x3F)); }
BYTE Cr(int p, int y) { return static_cast<BYTE>(0xC0 | ((p + 5 * y) & 0x3F)); }

// Rows of whole pixel pairs; an odd width's last pair holds a padding pixel of luma 0xFF.
std::vector<BYTE> MakeYuy2(int width, int height)
{
    const int rowBytes = (width + 1) / 2 * 4;
    std::vector<BYTE> frame(static_cast<std::size_t>(rowBytes * height));
    for (int y = 0; y < height; ++y) {
        BYTE* row = frame.data() + rowBytes * y;
        for (int x = 0; x < rowBytes / 2; ++x) {
            row[2 * x] = x < width ? Luma(x, y) : 0xFF;
            row[2 * x + 1] = x % 2 == 0 ? Cb(x / 2, y) : Cr(x / 2, y);
        }
    }
    return frame;
}

struct Sizes {
    int width;
    int height;
};

// What the frame must hold after converting the first rows rows of a MakeYuy2 frame.
void ExpectConverted(const CGrabberCB& grabber, int width, int height, int rows)
{
    const BYTE* frame = grabber.Frame();
    const int c = width * height;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(frame[y * width + x], Luma(x, y)) << "luma at " << x << "," << y;
    const int pairs = width / 2;
    for (int y = 1; y < rows; y += 2) {
        for (int p = 0; p < pairs; ++p) {
            ASSERT_EQ(frame[c + (y / 2) * pairs + p], Cb(p, y)) << "Cb pair " << p << " row " << y;
            ASSERT_EQ(frame[c + c / 4 + (y / 2) * pairs + p], Cr(p, y)) << "Cr pair " << p << " row " << y;
        }
    }
}

class RecordingFileSink final : public FrameFileSink {
public:
    void Write(const std::uint8_t* bytes, std::uint32_t count) override
    {
        lastBytes = bytes;
        lastCount = count;
        ++writes;
    }
    const std::uint8_t* lastBytes = nullptr;
    std::uint32_t lastCount = 0;
    int writes = 0;
};

class RecordingStreamSink final : public FrameStreamSink {
public:
    explicit RecordingStreamSink(bool* destroyed) : m_destroyed(destroyed) {}
    ~RecordingStreamSink() override { *m_destroyed = true; }
    int Send(const std::uint8_t* bytes, int count, int flags) override
    {
        lastBytes = bytes;
        lastCount = count;
        lastFlags = flags;
        return count;
    }
    const std::uint8_t* lastBytes = nullptr;
    int lastCount = -1;
    int lastFlags = -1;

private:
    bool* m_destroyed;
};

TEST(GrabberCB, FourByTwoTakesTheChromaOfTheSecondRow)
{
    const BYTE yuy2[] = {'a', 'u', 'b', 'v', 'c', 'w', 'd', 'x', 'e', 'U', 'f', 'V', 'g', 'W', 'h', 'X'};
    CGrabberCB grabber;
    grabber.AllocateFrame(4, 2);
    ASSERT_EQ(grabber.FrameBytes(), 12);
    EXPECT_EQ(grabber.BufferCB(0.0, const_cast<BYTE*>(yuy2), sizeof yuy2), S_OK);
    EXPECT_EQ(std::memcmp(grabber.Frame(), "abcdefghUWVX", 12), 0);
}

TEST(GrabberCB, Qcif176x144FillsThreePlanesAndHandsTheWholeFrameOn)
{
    CGrabberCB grabber;
    grabber.AllocateFrame(176, 144);
    ASSERT_EQ(grabber.FrameBytes(), 38016);
    RecordingFileSink file;
    bool destroyed = false;
    auto stream = std::make_unique<RecordingStreamSink>(&destroyed);
    RecordingStreamSink* streamSink = stream.get();
    grabber.SetFileSink(&file);
    grabber.SetStreamSink(std::move(stream));

    std::vector<BYTE> yuy2 = MakeYuy2(176, 144);
    EXPECT_EQ(grabber.BufferCB(0.0, yuy2.data(), static_cast<LONG>(yuy2.size())), S_OK);
    ExpectConverted(grabber, 176, 144, 144);
    // 25344 bytes of luma, then 6336 of Cb, then 6336 of Cr.
    EXPECT_EQ(grabber.Frame()[25343], Luma(175, 143));
    EXPECT_EQ(grabber.Frame()[25344], Cb(0, 1));
    EXPECT_EQ(grabber.Frame()[25344 + 6336 - 1], Cb(87, 143));
    EXPECT_EQ(grabber.Frame()[25344 + 6336], Cr(0, 1));
    EXPECT_EQ(grabber.Frame()[38015], Cr(87, 143));
    EXPECT_EQ(file.writes, 1);
    EXPECT_EQ(file.lastBytes, grabber.Frame());
    EXPECT_EQ(file.lastCount, 38016u);
    EXPECT_EQ(streamSink->lastBytes, grabber.Frame());
    EXPECT_EQ(streamSink->lastCount, 38016);
    EXPECT_EQ(streamSink->lastFlags, 0);
    grabber.ClearStreamSink();
    EXPECT_TRUE(destroyed);
}

// Sizes around the vector kernels' 16- and 32-pair steps, and odd heights whose last row is luma only.
class GrabberSizes : public testing::TestWithParam<Sizes> {};

TEST_P(GrabberSizes, EveryRowAndPairLandsWhereItBelongs)
{
    const auto [width, height] = GetParam();
    CGrabberCB grabber;
    grabber.AllocateFrame(width, height);
    std::vector<BYTE> yuy2 = MakeYuy2(width, height);
    EXPECT_EQ(grabber.BufferCB(0.0, yuy2.data(), static_cast<LONG>(yuy2.size())), S_OK);
    ExpectConverted(grabber, width, height, height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, GrabberSizes,
                         testing::Values(Sizes{2, 2}, Sizes{30, 4}, Sizes{32, 2}, Sizes{34, 6}, Sizes{62, 2},
                                         Sizes{64, 3}, Sizes{66, 2}, Sizes{96, 5}, Sizes{720, 576}),
                         [](const testing::TestParamInfo<Sizes>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// An odd width: the last pixel of each row gives its luma, only whole pairs give chroma, and
// nothing is written past the frame (AddressSanitizer builds catch any stray byte).
class GrabberOddWidths : public testing::TestWithParam<Sizes> {};

TEST_P(GrabberOddWidths, StayInsideTheFrame)
{
    const auto [width, height] = GetParam();
    CGrabberCB grabber;
    grabber.AllocateFrame(width, height);
    const int frameBytes = width * height * 3 / 2;
    ASSERT_EQ(grabber.FrameBytes(), frameBytes);
    std::vector<BYTE> yuy2 = MakeYuy2(width, height);
    EXPECT_EQ(grabber.BufferCB(0.0, yuy2.data(), static_cast<LONG>(yuy2.size())), S_OK);
    ExpectConverted(grabber, width, height, height);
    // The chroma that whole pairs give fits both planes.
    const int c = width * height;
    EXPECT_LE((width / 2) * (height / 2), c / 4);
}

INSTANTIATE_TEST_SUITE_P(Odd, GrabberOddWidths,
                         testing::Values(Sizes{1, 1}, Sizes{1, 2}, Sizes{3, 2}, Sizes{5, 4}, Sizes{33, 3},
                                         Sizes{175, 144}, Sizes{177, 145}),
                         [](const testing::TestParamInfo<Sizes>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(GrabberCB, AShortBufferIsReadOnlyAsFarAsItGoes)
{
    const int width = 40;
    const int height = 6;
    CGrabberCB grabber;
    grabber.AllocateFrame(width, height);
    std::memset(const_cast<BYTE*>(grabber.Frame()), 0xEE, static_cast<std::size_t>(grabber.FrameBytes()));
    std::vector<BYTE> full = MakeYuy2(width, height);
    // Three whole rows and half of the fourth, in a buffer of exactly that length.
    const std::size_t length = static_cast<std::size_t>(2 * width * 3 + width);
    auto delivered = std::make_unique<BYTE[]>(length);
    std::memcpy(delivered.get(), full.data(), length);
    RecordingFileSink file;
    grabber.SetFileSink(&file);
    EXPECT_EQ(grabber.BufferCB(0.0, delivered.get(), static_cast<LONG>(length)), S_OK);
    ExpectConverted(grabber, width, height, 3);
    // The partial row and the rows that never came keep what the frame held.
    const BYTE* frame = grabber.Frame();
    for (int i = 3 * width; i < width * height; ++i)
        ASSERT_EQ(frame[i], 0xEE) << "luma byte " << i;
    const int c = width * height;
    EXPECT_EQ(frame[c + width / 2], 0xEE); // Cb of row 3 did not come
    EXPECT_EQ(file.lastCount, static_cast<std::uint32_t>(grabber.FrameBytes()));
}

TEST(GrabberCB, EmptyNullOrNegativeBuffersConvertNothing)
{
    CGrabberCB grabber;
    grabber.AllocateFrame(4, 2);
    std::memset(const_cast<BYTE*>(grabber.Frame()), 0xEE, 12);
    BYTE bytes[16] = {};
    EXPECT_EQ(grabber.BufferCB(0.0, nullptr, 16), S_OK);
    EXPECT_EQ(grabber.BufferCB(0.0, bytes, 0), S_OK);
    EXPECT_EQ(grabber.BufferCB(0.0, bytes, -16), S_OK);
    EXPECT_EQ(grabber.BufferCB(0.0, bytes, 7), S_OK); // less than one row
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(grabber.Frame()[i], 0xEE);
}

TEST(GrabberCB, ALongerBufferConvertsOneFrame)
{
    CGrabberCB grabber;
    grabber.AllocateFrame(4, 2);
    std::vector<BYTE> yuy2 = MakeYuy2(4, 4);
    EXPECT_EQ(grabber.BufferCB(0.0, yuy2.data(), static_cast<LONG>(yuy2.size())), S_OK);
    ExpectConverted(grabber, 4, 2, 2);
}

TEST(GrabberCB, ZeroSizesConvertNothingAndHandOnNoBytes)
{
    for (const Sizes size : {Sizes{0, 144}, Sizes{176, 0}, Sizes{0, 0}}) {
        CGrabberCB grabber;
        grabber.AllocateFrame(size.width, size.height);
        EXPECT_EQ(grabber.FrameBytes(), 0);
        RecordingFileSink file;
        grabber.SetFileSink(&file);
        BYTE bytes[64] = {};
        EXPECT_EQ(grabber.BufferCB(0.0, bytes, sizeof bytes), S_OK);
        EXPECT_EQ(file.writes, 1);
        EXPECT_EQ(file.lastCount, 0u);
    }
}

TEST(GrabberCB, WithoutAFrameNothingHappens)
{
    CGrabberCB grabber;
    RecordingFileSink file;
    grabber.SetFileSink(&file);
    BYTE bytes[16] = {};
    EXPECT_EQ(grabber.BufferCB(0.0, bytes, sizeof bytes), S_OK);
    EXPECT_EQ(file.writes, 0);
    // A size whose frame would not fit a signed 32-bit count gets no buffer either.
    grabber.AllocateFrame(65536, 65536);
    EXPECT_EQ(grabber.Frame(), nullptr);
    grabber.AllocateFrame(-4, 2);
    EXPECT_EQ(grabber.Frame(), nullptr);
    EXPECT_EQ(grabber.BufferCB(0.0, bytes, sizeof bytes), S_OK);
    EXPECT_EQ(file.writes, 0);
}

TEST(GrabberCB, AllocateFrameReplacesTheBuffer)
{
    CGrabberCB grabber;
    grabber.AllocateFrame(4, 2);
    grabber.AllocateFrame(176, 144);
    EXPECT_EQ(grabber.Width(), 176);
    EXPECT_EQ(grabber.Height(), 144);
    EXPECT_EQ(grabber.FrameBytes(), 38016);
    std::vector<BYTE> yuy2 = MakeYuy2(176, 144);
    EXPECT_EQ(grabber.BufferCB(0.0, yuy2.data(), static_cast<LONG>(yuy2.size())), S_OK);
    ExpectConverted(grabber, 176, 144, 144);
}

TEST(GrabberCB, QueryInterfaceAndCounts)
{
    CGrabberCB grabber;
    void* object = nullptr;
    EXPECT_EQ(grabber.QueryInterface(IID_ISampleGrabberCB, &object), S_OK);
    EXPECT_EQ(object, static_cast<ISampleGrabberCB*>(&grabber));
    object = nullptr;
    EXPECT_EQ(grabber.QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(object, static_cast<ISampleGrabberCB*>(&grabber));
    object = &grabber;
    EXPECT_EQ(grabber.QueryInterface(IID_IBaseFilter, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(grabber.QueryInterface(IID_ISampleGrabberCB, nullptr), E_POINTER);
    EXPECT_EQ(grabber.AddRef(), 1u);
    EXPECT_EQ(grabber.Release(), 2u);
    EXPECT_EQ(grabber.SampleCB(0.0, nullptr), E_NOTIMPL);
}

} // namespace

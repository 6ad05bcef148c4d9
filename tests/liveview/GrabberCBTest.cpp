// The grabber callback: YUY2 to planar 4:2:0, its bounds on short buffers and odd widths, its sinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "liveview/GrabberCB.h"
#include "platform/media/com/ComPtr.h"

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

constexpr BYTE kUntouched = 0xEE;

// The planar 4:2:0 frame a caller must receive after the first rows rows of a MakeYuy2 frame
// were converted into a frame that held kUntouched: width x height luma, then Cb and Cr of the
// whole pairs of each odd row, the Cr plane starting a quarter of the luma size after Cb.
std::vector<BYTE> ExpectedFrame(int width, int height, int rows)
{
    const int c = width * height;
    std::vector<BYTE> frame(static_cast<std::size_t>(c * 3 / 2), kUntouched);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            frame[static_cast<std::size_t>(y * width + x)] = Luma(x, y);
    const int pairs = width / 2;
    for (int y = 1; y < rows; y += 2) {
        for (int p = 0; p < pairs; ++p) {
            frame[static_cast<std::size_t>(c + (y / 2) * pairs + p)] = Cb(p, y);
            frame[static_cast<std::size_t>(c + c / 4 + (y / 2) * pairs + p)] = Cr(p, y);
        }
    }
    return frame;
}

// Equal sizes and bytes, naming the first byte that differs.
testing::AssertionResult SameFrame(const std::vector<BYTE>& received, const std::vector<BYTE>& expected)
{
    if (received.size() != expected.size())
        return testing::AssertionFailure() << received.size() << " bytes, not " << expected.size();
    const auto differs = std::mismatch(received.begin(), received.end(), expected.begin());
    if (differs.first != received.end())
        return testing::AssertionFailure() << "byte " << (differs.first - received.begin()) << " is "
                                           << int{*differs.first} << ", not " << int{*differs.second};
    return testing::AssertionSuccess();
}

// The callback's frame as it stands before a conversion, so that bytes it must leave alone show.
void FillUntouched(CGrabberCB& grabber)
{
    std::memset(const_cast<BYTE*>(grabber.Frame()), kUntouched, static_cast<std::size_t>(grabber.FrameBytes()));
}

// Each sink keeps a copy of what it was handed, taken at the call: what a file or a peer gets.
class RecordingFileSink final : public FrameFileSink {
public:
    void Write(const std::uint8_t* bytes, std::uint32_t count) override
    {
        received.assign(bytes, bytes + count);
        ++writes;
    }
    std::vector<BYTE> received;
    int writes = 0;
};

class RecordingStreamSink final : public FrameStreamSink {
public:
    explicit RecordingStreamSink(bool* destroyed) : m_destroyed(destroyed) {}
    ~RecordingStreamSink() override { *m_destroyed = true; }
    int Send(const std::uint8_t* bytes, int count, int flags) override
    {
        received.assign(bytes, bytes + count);
        lastFlags = flags;
        return count;
    }
    std::vector<BYTE> received;
    int lastFlags = -1;

private:
    bool* m_destroyed;
};

// Converts one MakeYuy2 frame of the grabber's size, that held kUntouched, into a file sink.
std::vector<BYTE> Convert(CGrabberCB& grabber, int width, int height)
{
    FillUntouched(grabber);
    RecordingFileSink file;
    grabber.SetFileSink(&file);
    std::vector<BYTE> yuy2 = MakeYuy2(width, height);
    EXPECT_EQ(grabber.BufferCB(0.0, yuy2.data(), static_cast<LONG>(yuy2.size())), S_OK);
    grabber.SetFileSink(nullptr);
    EXPECT_EQ(file.writes, 1);
    return file.received;
}

TEST(GrabberCB, FourByTwoTakesTheChromaOfTheSecondRow)
{
    const BYTE yuy2[] = {'a', 'u', 'b', 'v', 'c', 'w', 'd', 'x', 'e', 'U', 'f', 'V', 'g', 'W', 'h', 'X'};
    CGrabberCB grabber;
    grabber.AllocateFrame(4, 2);
    RecordingFileSink file;
    grabber.SetFileSink(&file);
    EXPECT_EQ(grabber.BufferCB(0.0, const_cast<BYTE*>(yuy2), sizeof yuy2), S_OK);
    const char expected[] = "abcdefghUWVX";
    EXPECT_TRUE(SameFrame(file.received, std::vector<BYTE>(expected, expected + 12)));
}

TEST(GrabberCB, Qcif176x144HandsBothSinksTheWholeConvertedFrame)
{
    CGrabberCB grabber;
    grabber.AllocateFrame(176, 144);
    FillUntouched(grabber);
    RecordingFileSink file;
    bool destroyed = false;
    auto stream = std::make_unique<RecordingStreamSink>(&destroyed);
    RecordingStreamSink* streamSink = stream.get();
    grabber.SetFileSink(&file);
    grabber.SetStreamSink(std::move(stream));

    std::vector<BYTE> yuy2 = MakeYuy2(176, 144);
    EXPECT_EQ(grabber.BufferCB(0.0, yuy2.data(), static_cast<LONG>(yuy2.size())), S_OK);
    // Both sinks get this sample's frame, converted before they see it.
    EXPECT_EQ(file.writes, 1);
    EXPECT_TRUE(SameFrame(file.received, ExpectedFrame(176, 144, 144)));
    EXPECT_TRUE(SameFrame(streamSink->received, file.received));
    EXPECT_EQ(streamSink->lastFlags, 0);
    // 25344 bytes of luma, then 6336 of Cb, then 6336 of Cr.
    ASSERT_EQ(file.received.size(), 38016u);
    EXPECT_EQ(file.received[25343], Luma(175, 143));
    EXPECT_EQ(file.received[25344], Cb(0, 1));
    EXPECT_EQ(file.received[25344 + 6336 - 1], Cb(87, 143));
    EXPECT_EQ(file.received[25344 + 6336], Cr(0, 1));
    EXPECT_EQ(file.received[38015], Cr(87, 143));
    grabber.ClearStreamSink();
    EXPECT_TRUE(destroyed);
}

// Every size gives the sinks (width x height x 3) / 2 bytes with each row and pair where it
// belongs. An odd width: the last pixel of each row gives its luma, only whole pairs give chroma
// (the chroma planes' last bytes stay as they were), and nothing is written past the frame
// (AddressSanitizer builds catch any stray byte). An odd height's last row is luma only.
class GrabberSizes : public testing::TestWithParam<Sizes> {};

TEST_P(GrabberSizes, EveryRowAndPairLandsWhereItBelongs)
{
    const auto [width, height] = GetParam();
    CGrabberCB grabber;
    grabber.AllocateFrame(width, height);
    EXPECT_TRUE(SameFrame(Convert(grabber, width, height), ExpectedFrame(width, height, height)));
}

std::string SizeName(const testing::TestParamInfo<Sizes>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// Sizes around the vector kernels' 16- and 32-pair steps, odd heights among them.
INSTANTIATE_TEST_SUITE_P(Sizes, GrabberSizes,
                         testing::Values(Sizes{2, 2}, Sizes{30, 4}, Sizes{32, 2}, Sizes{34, 6}, Sizes{62, 2},
                                         Sizes{64, 3}, Sizes{66, 2}, Sizes{96, 5}, Sizes{720, 576}),
                         SizeName);

INSTANTIATE_TEST_SUITE_P(Odd, GrabberSizes,
                         testing::Values(Sizes{1, 1}, Sizes{1, 2}, Sizes{3, 2}, Sizes{5, 4}, Sizes{33, 3},
                                         Sizes{175, 144}, Sizes{177, 145}),
                         SizeName);

TEST(GrabberCB, AShortBufferIsReadOnlyAsFarAsItGoes)
{
    const int width = 40;
    const int height = 6;
    CGrabberCB grabber;
    grabber.AllocateFrame(width, height);
    FillUntouched(grabber);
    std::vector<BYTE> full = MakeYuy2(width, height);
    // Three whole rows and half of the fourth, in a buffer of exactly that length.
    const std::size_t length = static_cast<std::size_t>(2 * width * 3 + width);
    auto delivered = std::make_unique<BYTE[]>(length);
    std::memcpy(delivered.get(), full.data(), length);
    RecordingFileSink file;
    grabber.SetFileSink(&file);
    EXPECT_EQ(grabber.BufferCB(0.0, delivered.get(), static_cast<LONG>(length)), S_OK);
    // The partial row and the rows that never came keep what the frame held; the whole frame
    // is handed on.
    EXPECT_TRUE(SameFrame(file.received, ExpectedFrame(width, height, 3)));
}

TEST(GrabberCB, EmptyNullOrNegativeBuffersConvertNothing)
{
    CGrabberCB grabber;
    grabber.AllocateFrame(4, 2);
    FillUntouched(grabber);
    BYTE bytes[16] = {};
    EXPECT_EQ(grabber.BufferCB(0.0, nullptr, 16), S_OK);
    EXPECT_EQ(grabber.BufferCB(0.0, bytes, 0), S_OK);
    EXPECT_EQ(grabber.BufferCB(0.0, bytes, -16), S_OK);
    EXPECT_EQ(grabber.BufferCB(0.0, bytes, 7), S_OK); // less than one row
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(grabber.Frame()[i], kUntouched);
}

TEST(GrabberCB, ALongerBufferConvertsOneFrame)
{
    CGrabberCB grabber;
    grabber.AllocateFrame(4, 2);
    FillUntouched(grabber);
    RecordingFileSink file;
    grabber.SetFileSink(&file);
    std::vector<BYTE> yuy2 = MakeYuy2(4, 4);
    EXPECT_EQ(grabber.BufferCB(0.0, yuy2.data(), static_cast<LONG>(yuy2.size())), S_OK);
    EXPECT_TRUE(SameFrame(file.received, ExpectedFrame(4, 2, 2)));
}

TEST(GrabberCB, ZeroSizesConvertNothingAndHandOnNoBytes)
{
    for (const Sizes size : {Sizes{0, 144}, Sizes{176, 0}, Sizes{0, 0}}) {
        CGrabberCB grabber;
        grabber.AllocateFrame(size.width, size.height);
        RecordingFileSink file;
        grabber.SetFileSink(&file);
        BYTE bytes[64] = {};
        EXPECT_EQ(grabber.BufferCB(0.0, bytes, sizeof bytes), S_OK);
        EXPECT_EQ(file.writes, 1);
        EXPECT_TRUE(file.received.empty());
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

TEST(GrabberCB, ANewSizeGivesFramesOfThatSize)
{
    CGrabberCB grabber;
    grabber.AllocateFrame(4, 2);
    grabber.AllocateFrame(176, 144);
    EXPECT_TRUE(SameFrame(Convert(grabber, 176, 144), ExpectedFrame(176, 144, 144)));
    grabber.AllocateFrame(6, 2);
    EXPECT_TRUE(SameFrame(Convert(grabber, 6, 2), ExpectedFrame(6, 2, 2)));
}

TEST(GrabberCB, AnswersForItsTwoInterfacesOnly)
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
    EXPECT_EQ(grabber.SampleCB(0.0, nullptr), E_NOTIMPL);
}

// The view owns the callback: whoever takes references to it and lets them all go (as the
// Sample Grabber does) leaves it whole and converting.
TEST(GrabberCB, ReleasingEveryReferenceLeavesTheViewsCallbackWorking)
{
    CGrabberCB grabber;
    grabber.AllocateFrame(4, 2);
    {
        ComPtr<ISampleGrabberCB> held;
        ASSERT_EQ(grabber.QueryInterface(IID_ISampleGrabberCB, held.put_void()), S_OK);
        ComPtr<ISampleGrabberCB> another = held;
        held->AddRef();
        held->Release();
    }
    grabber.Release();
    EXPECT_TRUE(SameFrame(Convert(grabber, 4, 2), ExpectedFrame(4, 2, 2)));
}

} // namespace

// The converter filters in a chain: source, converter, sink; registration, types, frames, bad data.
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/filters/ColorConverter.h"
#include "platform/media/filters/FilterClasses.h"
#include "platform/media/filters/MjpegDecoder.h"
#include "platform/media/graph/ConverterRegistry.h"
#include "tests/fakes/FilterHarness.h"
#include "tests/fakes/TestPattern.h"

namespace {
using Bytes = std::vector<BYTE>;

// A baseline JPEG of a flat colour.
Bytes Jpeg(int width, int height, BYTE grey)
{
    // With a null output pointer and no flags, tjCompress2 allocates the buffer itself, so it has
    // to go back through tjFree and not delete or free. The bytes are copied into the vector
    // before that happens.
    tjhandle handle = tjInitCompress();
    const Bytes rgb(static_cast<std::size_t>(width) * height * 3, grey);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(handle, rgb.data(), width, width * 3, height, TJPF_RGB, &out, &size, TJSAMP_422, 95, 0), 0);
    Bytes jpeg(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return jpeg;
}

// The middle of a JPEG's entropy-coded scan: after the start-of-scan segment, before the end.
std::size_t ScanMiddle(const Bytes& jpeg)
{
    // The search starts after the two-byte start-of-image marker, and the bound i + 3 keeps both
    // length bytes that follow a marker readable.
    for (std::size_t i = 2; i + 3 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            // The segment length is big-endian and counts its own two bytes, so adding it to i + 2
            // lands on the first entropy-coded byte. A marker at 600 with length 12 gives 614.
            // Taking 2 off the size leaves out the end-of-image marker.
            const std::size_t start = i + 2 + (std::size_t{jpeg[i + 2]} << 8 | jpeg[i + 3]);
            return (start + jpeg.size() - 2) / 2;
        }
    ADD_FAILURE() << "no scan in the JPEG";
    return jpeg.size() / 2;
}

// The harness is optional because it takes a finished converter, which exists only after Build has
// created one. A test therefore calls Build before it touches the harness. Build returns void
// because the ASSERT macros leave a function with a plain return.
class ConverterChain : public testing::Test {
protected:
    // Builds source → converter → sink and runs it.
    void Build(const CLSID& converterClass, const MediaType& input, const GUID& output)
    {
        // Registration comes first because CoCreateInstance looks the class up by its CLSID. Doing
        // it here keeps a test independent of which tests ran before it.
        RegisterFilterClasses();
        ComPtr<IBaseFilter> converter;
        ASSERT_EQ(
            CoCreateInstance(converterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, converter.put_void()),
            S_OK);
        harness.emplace(converter.get(), std::vector<GUID>{output});
        ASSERT_EQ(harness->Connect(input), S_OK);
        ASSERT_EQ(harness->Run(), S_OK);
    }

    std::optional<FilterHarness> harness;
};
} // namespace

TEST(Converters, AreRegisteredForRenderAndCreatable)
{
    RegisterFilterClasses();
    const auto listed = RegisteredConverters();
    // EXPECT instead of ASSERT lets the second class be checked even if the first one fails.
    for (const CLSID& clsid : {CLSID_MjpegDecoder, CLSID_ColorConverter}) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), clsid), listed.end());
        ComPtr<IBaseFilter> filter;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.put_void()), S_OK);
    }
}

// A height of INT32_MIN has no magnitude: taking it would size frames from an overflowed value.
TEST(Converters, RefuseInputsWithoutARowCount)
{
    RegisterFilterClasses();
    // Both types start with a usable height of 2, so the height is the one thing that changes
    // between acceptance and refusal.
    const struct {
        CLSID clsid;
        MediaType type;
    } cases[] = {{CLSID_ColorConverter, MediaType::Video(MEDIASUBTYPE_YUY2, FOURCC_YUY2, 16, 4, 2, 333333)},
                 {CLSID_MjpegDecoder, MediaType::Video(MEDIASUBTYPE_MJPG, FOURCC_MJPG, 24, 4, 2, 333333)}};
    for (const auto& c : cases) {
        ComPtr<IBaseFilter> filter;
        ASSERT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.put_void()), S_OK);
        ComPtr<IEnumPins> pins;
        ComPtr<IPin> input;
        ASSERT_EQ(filter->EnumPins(pins.put()), S_OK);
        // The first pin enumerated is taken as the input. It can be asked about types without
        // being connected.
        ASSERT_EQ(pins->Next(1, input.put(), nullptr), S_OK);
        MediaType type = c.type;
        // Acceptance at height 2 is the control: without it, a pin that refused everything would
        // pass the checks below.
        EXPECT_EQ(input->QueryAccept(&type.get()), S_OK);
        for (const LONG height : {LONG{0}, LONG{INT32_MIN}}) {
            // The height is patched inside the existing format block, so the remaining fields keep
            // the values made for height 2.
            reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader.biHeight = height;
            EXPECT_NE(input->QueryAccept(&type.get()), S_OK) << height;
        }
    }
    // The size helper keeps the same rule and answers 0 bytes. Negating INT32_MIN would need
    // 2147483648, one more than a 32-bit signed integer holds.
    EXPECT_EQ(FrameBytes(FOURCC_YUY2, 4, INT32_MIN, 16), 0u);
}

TEST_F(ConverterChain, ColourConverterOffersYuy2FirstAndConvertsFramesKeepingTheirTimes)
{
    // The connection is made with I420, so finding YUY2 first in the list below shows that the
    // order of offers does not depend on the type in use.
    Build(CLSID_ColorConverter, MediaType::Video(MEDIASUBTYPE_UYVY, FOURCC_UYVY, 16, 4, 2, 333333), MEDIASUBTYPE_I420);
    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(harness->OutputPin()->EnumMediaTypes(types.put()), S_OK);
    AM_MEDIA_TYPE* first = nullptr;
    // Next hands over an allocated media type that the caller owns, hence the DeleteMediaType
    // after the check.
    ASSERT_EQ(types->Next(1, &first, nullptr), S_OK);
    EXPECT_EQ(first->subtype, MEDIASUBTYPE_YUY2);
    DeleteMediaType(first);

    // A 4x2 UYVY frame, stored as U Y V Y for two pixels. The upper row has chroma 100, 200, 110,
    // 210 and the lower row 102, 202, 112, 212.
    const Bytes uyvy{100, 10, 200, 20, 110, 30, 210, 40, 102, 50, 202, 60, 112, 70, 212, 80};
    EXPECT_EQ(harness->Push(uyvy, 5000), S_OK);
    const auto frame = harness->Pull();
    ASSERT_TRUE(frame);
    // The eight luma bytes come first, then U, then V. Chroma is averaged over the two rows: (100
    // + 102) / 2 = 101 and (110 + 112) / 2 = 111 for U, with 201 and 211 for V in the same way.
    EXPECT_EQ(frame->bytes, (Bytes{10, 20, 30, 40, 50, 60, 70, 80, 101, 111, 201, 211}));
    EXPECT_EQ(frame->start, 5000);
    EXPECT_EQ(frame->stop, 5000 + 333333);

    // A short frame is dropped and the stream goes on.
    std::string debug;
    debug_output::ScopedCapture capture([&](const std::string& line) { debug += line; });
    // A 4x2 UYVY frame takes 16 bytes and this one has 5. Push still returns S_OK, because an
    // error status would tell the source to stop sending.
    EXPECT_EQ(harness->Push(Bytes(5, 0), 6000), S_OK);
    EXPECT_FALSE(harness->Pull());
    EXPECT_NE(debug.find("dropped"), std::string::npos);

    // The end of the stream passes on: the sink reports the stream complete.
    EXPECT_TRUE(harness->Events().empty());
    EXPECT_EQ(harness->PushEndOfStream(), S_OK);
    EXPECT_EQ(harness->Events(), std::vector<LONG>{EC_COMPLETE});
}

TEST_F(ConverterChain, ColourConverterRefusesItsOwnLayoutAndOtherSizes)
{
    Build(CLSID_ColorConverter, MediaType::Video(MEDIASUBTYPE_YUY2, FOURCC_YUY2, 16, 4, 2, 333333), MEDIASUBTYPE_YV12);
    const MediaType same = MediaType::Video(MEDIASUBTYPE_YUY2, FOURCC_YUY2, 16, 4, 2, 333333);
    const MediaType bigger = MediaType::Video(MEDIASUBTYPE_I420, FOURCC_I420, 12, 8, 2, 333333);
    const MediaType fine = MediaType::Video(MEDIASUBTYPE_I420, FOURCC_I420, 12, 4, 2, 333333);
    // The size matches here, so the refusal comes from the layout being that of the input.
    EXPECT_NE(harness->OutputPin()->QueryAccept(&same.get()), S_OK);
    // The layout is fine here, but 4x8 does not match the 4x2 input: the converter does not scale.
    EXPECT_NE(harness->OutputPin()->QueryAccept(&bigger.get()), S_OK);
    // I420 is accepted although the pin is connected with YV12, so a proposal is judged against
    // the input type and not against the current output type.
    EXPECT_EQ(harness->OutputPin()->QueryAccept(&fine.get()), S_OK);
}

// The output GUID and the layout must name the same format: the GUID makes the connection, while
// the layout decides the expected size and how AsI420 unpacks the frame.
struct DecodeCase {
    const char* name;
    int subsampling;
    GUID output;
    FrameLayout layout;
};

class MjpegDecoding : public ConverterChain, public testing::WithParamInterface<DecodeCase> {};

// The decoded frame as planar 4:2:0 (a YUY2 frame's chroma taken from its even rows).
Bytes AsI420(const Bytes& frame, FrameLayout layout, int width, int height)
{
    const std::size_t luma = static_cast<std::size_t>(width) * height;
    if (layout != FrameLayout::YUY2) {
        Bytes planar = frame;
        // YV12 stores V before U, so swapping the two quarter-size planes after the luma gives
        // I420.
        if (layout == FrameLayout::YV12)
            std::swap_ranges(planar.begin() + luma, planar.begin() + luma + luma / 4, planar.begin() + luma + luma / 4);
        return planar;
    }
    Bytes planar(luma * 3 / 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Two pixels share four bytes, Y0 U Y1 V, and x / 2 * 2 steps back to the even pixel
            // of the pair. For width 256, x = 5 and y = 1 the pair starts at (256 + 4) * 2 = 520,
            // and the odd pixel's luma is at 522.
            const BYTE* pair = &frame[(static_cast<std::size_t>(y) * width + x / 2 * 2) * 2];
            planar[static_cast<std::size_t>(y) * width + x] = pair[x % 2 ? 2 : 0];
            // One chroma sample is kept for a 2x2 block. At 256x48 the luma fills 12288 bytes, so
            // U starts there and V starts 3072 bytes later, at 15360.
            if (y % 2 == 0 && x % 2 == 0) {
                planar[luma + (y / 2) * (width / 2) + x / 2] = pair[1];
                planar[luma + luma / 4 + (y / 2) * (width / 2) + x / 2] = pair[3];
            }
        }
    return planar;
}

TEST_P(MjpegDecoding, DrawsThePatternInLimitedRangeInEachOutputLayout)
{
    const DecodeCase& c = GetParam();
    constexpr int kWidth = 256;
    constexpr int kHeight = 48; // three strips of 16 rows, the last of 4:2:2 half full
    Build(CLSID_MjpegDecoder, MediaType::Video(MEDIASUBTYPE_MJPG, FOURCC_MJPG, 24, kWidth, kHeight, 333333), c.output);
    // The 3 passed here goes to Compare as well, so the two must change together.
    EXPECT_EQ(harness->Push(test_pattern::Jpeg(kWidth, kHeight, 3, c.subsampling), 0), S_OK);
    const auto frame = harness->Pull();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(harness->Pull());
    // YUY2 gives 24576 bytes and the planar layouts 18432. This is an ASSERT because AsI420
    // indexes the frame by these dimensions without checking its size.
    ASSERT_EQ(frame->bytes.size(), c.layout == FrameLayout::YUY2 ? kWidth * 2u * kHeight : kWidth * 3u * kHeight / 2);
    const test_pattern::Match match = test_pattern::Compare(AsI420(frame->bytes, c.layout, kWidth, kHeight).data(),
                                                            kWidth, kHeight, 3);
    // JPEG is lossy and the chroma may be resampled on the way, so the match is bounded by a
    // tolerance instead of being exact.
    EXPECT_LE(match.worstLuma, 8);
    EXPECT_LE(match.worstChroma, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MjpegDecoding,
    testing::Values(DecodeCase{"From420ToYuy2", TJSAMP_420, MEDIASUBTYPE_YUY2, FrameLayout::YUY2},
                    DecodeCase{"From420ToI420", TJSAMP_420, MEDIASUBTYPE_I420, FrameLayout::I420},
                    DecodeCase{"From420ToYv12", TJSAMP_420, MEDIASUBTYPE_YV12, FrameLayout::YV12},
                    DecodeCase{"From422ToYuy2", TJSAMP_422, MEDIASUBTYPE_YUY2, FrameLayout::YUY2},
                    DecodeCase{"From422ToI420", TJSAMP_422, MEDIASUBTYPE_I420, FrameLayout::I420},
                    DecodeCase{"From444ThroughRgbToYuy2", TJSAMP_444, MEDIASUBTYPE_YUY2, FrameLayout::YUY2},
                    DecodeCase{"From440ThroughRgbToI420", TJSAMP_440, MEDIASUBTYPE_I420, FrameLayout::I420}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ConverterChain, MjpegDecoderDropsDamagedFramesWithOneDebugLineForEachRunOfThem)
{
    Build(CLSID_MjpegDecoder, MediaType::Video(MEDIASUBTYPE_MJPG, FOURCC_MJPG, 24, 64, 16, 333333), MEDIASUBTYPE_YUY2);
    EXPECT_EQ(harness->Push(Jpeg(64, 16, 128), 0), S_OK);
    const auto frame = harness->Pull();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(harness->Pull());
    // YUY2 takes two bytes a pixel, so 64x16 gives 2048 bytes. Even offsets hold luma and odd
    // offsets hold U or V, which is why the loop steps by 2.
    ASSERT_EQ(frame->bytes.size(), 64u * 2 * 16);
    for (std::size_t i = 0; i < frame->bytes.size(); i += 2) {
        EXPECT_NEAR(frame->bytes[i], 126, 2) << i;     // limited-range luma of mid grey
        EXPECT_NEAR(frame->bytes[i + 1], 128, 2) << i; // no colour
    }

    std::vector<std::string> lines;
    // The capture starts after the good frame, so the counts below cover just the pushes that
    // follow. The vector is declared first because the callback writes to it by reference.
    debug_output::ScopedCapture capture([&](const std::string& line) { lines.push_back(line); });
    const Bytes good = test_pattern::Jpeg(64, 16, 0, TJSAMP_422);
    Bytes brokenHeader = good;
    // Twenty bytes are too few for the frame header, the tables and a scan.
    brokenHeader.resize(20);
    const std::size_t scan = ScanMiddle(good);
    Bytes truncated = good;
    truncated.resize(scan); // the scan breaks off: its lower part would be grey
    Bytes strayEnd = good;
    // The length stays the same, so a check on size alone would let this frame through.
    strayEnd[scan] = 0xFF; // an end-of-image marker in the middle of the scan
    strayEnd[scan + 1] = 0xD9;
    const Bytes garbage(300, 0x5A);
    // This JPEG is intact, but it is 32 pixels wide on a connection agreed at 64, so it must be
    // dropped like the damaged ones.
    const Bytes otherSize = test_pattern::Jpeg(32, 16, 0, TJSAMP_422);
    for (const Bytes* bad :
         std::initializer_list<const Bytes*>{&brokenHeader, &truncated, &strayEnd, &garbage, &otherSize})
        EXPECT_EQ(harness->Push(*bad, 1), S_OK);
    EXPECT_FALSE(harness->Pull()) << "a damaged frame was delivered";
    EXPECT_EQ(lines.size(), 1u) << "one line for the run";

    // Padding before the end marker, as some cameras send, is no damage.
    Bytes padded = good;
    // The zeros go in before the last two bytes, so the end-of-image marker still closes the data.
    padded.insert(padded.end() - 2, {0x00, 0x00, 0x00});
    EXPECT_EQ(harness->Push(padded, 2), S_OK);
    EXPECT_TRUE(harness->Pull());
    // The padded frame was delivered and so ended the first run. This bad frame starts a second
    // one and earns the second line.
    EXPECT_EQ(harness->Push(garbage, 3), S_OK);
    EXPECT_EQ(harness->Push(good, 4), S_OK);
    EXPECT_TRUE(harness->Pull());
    EXPECT_FALSE(harness->Pull());
    ASSERT_EQ(lines.size(), 2u) << "the second run has a line of its own";
    for (const auto& line : lines) {
        // rfind with position 0 matches only at the start of the string, so this tests for a
        // prefix.
        EXPECT_EQ(line.rfind("MJPEG decoder: dropping frames (", 0), 0u) << line;
        EXPECT_EQ(line.back(), '\n');
    }
}

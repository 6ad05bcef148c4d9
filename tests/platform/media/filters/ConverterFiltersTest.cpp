// The converter filters in a chain: source, converter, sink; registration, types, frames, bad data.
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <algorithm>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/filters/ColorConverter.h"
#include "platform/media/filters/FilterClasses.h"
#include "platform/media/filters/MjpegDecoder.h"
#include "platform/media/graph/ConverterRegistry.h"
#include "tests/platform/media/filters/FrameSink.h"
#include "tests/platform/media/filters/FrameSource.h"

namespace {
using Bytes = std::vector<BYTE>;

// A baseline JPEG of a flat colour.
Bytes Jpeg(int width, int height, BYTE grey)
{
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

class ConverterChain : public testing::Test {
protected:
    // Builds source → converter → sink and runs it.
    void Build(const CLSID& converterClass, const MediaType& input, const GUID& output)
    {
        RegisterFilterClasses();
        ASSERT_EQ(CoCreateInstance(converterClass, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   converter.put_void()),
                  S_OK);
        source = MakeCom<FrameSource>(input);
        sink = MakeCom<FrameSink>(output);
        ComPtr<IEnumPins> pins;
        ASSERT_EQ(converter->EnumPins(pins.put()), S_OK);
        ASSERT_EQ(pins->Next(1, in.put(), nullptr), S_OK);
        ASSERT_EQ(pins->Next(1, out.put(), nullptr), S_OK);
        ASSERT_EQ(source->Pin()->Connect(in.get(), nullptr), S_OK);
        ASSERT_EQ(out->Connect(sink->Pin(), nullptr), S_OK);
        for (IBaseFilter* f : {static_cast<IBaseFilter*>(sink.get()), converter.get(),
                               static_cast<IBaseFilter*>(source.get())})
            ASSERT_EQ(f->Run(0), S_OK);
    }

    void TearDown() override
    {
        if (!converter)
            return;
        for (IBaseFilter* f : {static_cast<IBaseFilter*>(source.get()), converter.get(),
                               static_cast<IBaseFilter*>(sink.get())})
            f->Stop();
        for (IPin* p : {source->Pin(), in.get(), out.get(), sink->Pin()})
            p->Disconnect();
    }

    ComPtr<IBaseFilter> converter;
    ComPtr<FrameSource> source;
    ComPtr<FrameSink> sink;
    ComPtr<IPin> in;
    ComPtr<IPin> out;
};
} // namespace

TEST(Converters, AreRegisteredForRenderAndCreatable)
{
    RegisterFilterClasses();
    const auto listed = RegisteredConverters();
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
        ASSERT_EQ(pins->Next(1, input.put(), nullptr), S_OK);
        MediaType type = c.type;
        EXPECT_EQ(input->QueryAccept(&type.get()), S_OK);
        for (const LONG height : {LONG{0}, LONG{INT32_MIN}}) {
            reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader.biHeight = height;
            EXPECT_NE(input->QueryAccept(&type.get()), S_OK) << height;
        }
    }
    EXPECT_EQ(FrameBytes(FOURCC_YUY2, 4, INT32_MIN, 16), 0u);
}

TEST_F(ConverterChain, ColourConverterOffersYuy2FirstAndConvertsFramesKeepingTheirTimes)
{
    Build(CLSID_ColorConverter, MediaType::Video(MEDIASUBTYPE_UYVY, FOURCC_UYVY, 16, 4, 2, 333333), MEDIASUBTYPE_I420);
    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(out->EnumMediaTypes(types.put()), S_OK);
    AM_MEDIA_TYPE* first = nullptr;
    ASSERT_EQ(types->Next(1, &first, nullptr), S_OK);
    EXPECT_EQ(first->subtype, MEDIASUBTYPE_YUY2);
    DeleteMediaType(first);

    const Bytes uyvy{100, 10, 200, 20, 110, 30, 210, 40, 102, 50, 202, 60, 112, 70, 212, 80};
    EXPECT_EQ(source->Push(uyvy, 5000), S_OK);
    const auto frames = sink->Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, (Bytes{10, 20, 30, 40, 50, 60, 70, 80, 101, 111, 201, 211}));
    EXPECT_EQ(frames[0].start, 5000);
    EXPECT_EQ(frames[0].stop, 5000 + 333333);

    // A short frame is dropped and the stream goes on.
    std::string debug;
    debug_output::ScopedCapture capture([&](const std::string& line) { debug += line; });
    EXPECT_EQ(source->Push(Bytes(5, 0), 6000), S_OK);
    EXPECT_EQ(sink->Frames().size(), 1u);
    EXPECT_NE(debug.find("dropped"), std::string::npos);
}

TEST_F(ConverterChain, ColourConverterRefusesItsOwnLayoutAndOtherSizes)
{
    Build(CLSID_ColorConverter, MediaType::Video(MEDIASUBTYPE_YUY2, FOURCC_YUY2, 16, 4, 2, 333333), MEDIASUBTYPE_YV12);
    const MediaType same = MediaType::Video(MEDIASUBTYPE_YUY2, FOURCC_YUY2, 16, 4, 2, 333333);
    const MediaType bigger = MediaType::Video(MEDIASUBTYPE_I420, FOURCC_I420, 12, 8, 2, 333333);
    const MediaType fine = MediaType::Video(MEDIASUBTYPE_I420, FOURCC_I420, 12, 4, 2, 333333);
    EXPECT_NE(out->QueryAccept(&same.get()), S_OK);
    EXPECT_NE(out->QueryAccept(&bigger.get()), S_OK);
    EXPECT_EQ(out->QueryAccept(&fine.get()), S_OK);
}

TEST_F(ConverterChain, MjpegDecoderDecodesAndDropsCorruptFramesWithADebugLine)
{
    Build(CLSID_MjpegDecoder, MediaType::Video(MEDIASUBTYPE_MJPG, FOURCC_MJPG, 24, 16, 16, 333333), MEDIASUBTYPE_YUY2);
    EXPECT_EQ(source->Push(Jpeg(16, 16, 128), 0), S_OK);
    auto frames = sink->Frames();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].bytes.size(), 16u * 2 * 16);
    for (std::size_t i = 0; i < frames[0].bytes.size(); i += 2) {
        EXPECT_NEAR(frames[0].bytes[i], 126, 2) << i;     // limited-range luma of mid grey
        EXPECT_NEAR(frames[0].bytes[i + 1], 128, 2) << i; // no colour
    }

    std::vector<std::string> lines;
    debug_output::ScopedCapture capture([&](const std::string& line) { lines.push_back(line); });
    Bytes corrupt = Jpeg(16, 16, 128);
    corrupt.resize(20); // the header breaks off
    const Bytes garbage(300, 0x5A);
    for (const Bytes* bad : {static_cast<const Bytes*>(&corrupt), &garbage}) {
        EXPECT_EQ(source->Push(*bad, 1), S_OK);
    }
    EXPECT_EQ(source->Push(Jpeg(8, 8, 50), 2), S_OK); // a frame of another size
    EXPECT_EQ(sink->Frames().size(), 1u);
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.rfind("MJPEG decoder: dropped a frame", 0), 0u) << line;
        EXPECT_EQ(line.back(), '\n');
    }
    EXPECT_EQ(source->Push(Jpeg(16, 16, 200), 3), S_OK);
    EXPECT_EQ(sink->Frames().size(), 2u);
}

// A fake camera rendered through the graph manager: the Sample Grabber and a renderer that takes
// one layout, with the converters Render inserts on the way.
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <atomic>

#include "platform/media/MediaPlatform.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/V4l2CaptureFilter.h"
#include "platform/media/filters/SampleGrabberInterfaces.h"
#include "tests/fakes/FakeV4l2System.h"
#include "tests/fakes/TestSinkFilter.h"

namespace {
// Sends one frame from a fake camera through a graph and checks its size at the grabber's callback
// and at the renderer. Each Route pairs a camera format with the one subtype the renderer takes,
// and Render has to bridge the two. Jpeg makes the frame for the compressed routes, while the
// others push plain YUY2 bytes.
std::vector<std::uint8_t> Jpeg(int width, int height)
{
    tjhandle handle = tjInitCompress();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint8_t>(i % 200);
    // With a null buffer TurboJPEG allocates the output itself, so it is copied and then released
    // with tjFree.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, rgb.data(), width, width * 3, height, TJPF_RGB, &out, &size, TJSAMP_422, 90, 0);
    std::vector<std::uint8_t> jpeg(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return jpeg;
}

class CountingCallback final : public ComObject<ISampleGrabberCB> {
public:
    HRESULT SampleCB(double, IMediaSample*) override { return S_OK; }
    HRESULT BufferCB(double, BYTE*, LONG length) override
    {
        lastLength.store(length);
        return S_OK;
    }
    // Atomic because the buffer may be delivered on another thread than the one that checks the
    // length.
    std::atomic<LONG> lastLength{0};
};

struct Route {
    const char* name;
    std::uint32_t cameraFormat;
    GUID rendererTakes;
    // For 176x144, or 25,344 pixels, YUY2 takes 2 bytes a pixel, 50,688 in all; I420 and YV12 take
    // 1.5, which gives 38,016.
    std::size_t rendererFrameBytes;
};

class GraphCapture : public testing::TestWithParam<Route> {};

TEST_P(GraphCapture, RenderInsertsTheConverterTheRendererNeeds)
{
    const Route& route = GetParam();
    RegisterMediaPlatform();
    FakeV4l2System system;
    auto camera = std::make_shared<FakeV4l2Device>("Fake Camera");
    camera->AddFormat({route.cameraFormat, {{176, 144}}, std::nullopt, {{1, 30}}});
    system.Add("/dev/video0", camera);
    {
        // This scope closes before the last check, so the graph and filters are released when open
        // handles are counted.
        ComPtr<V4l2CaptureFilter> capture;
        ASSERT_EQ(V4l2CaptureFilter::Create({"/dev/video0", "Fake Camera", ""}, &capture), S_OK);
        ComPtr<IGraphBuilder> graph;
        ASSERT_EQ(
            CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.put_void()),
            S_OK);
        ASSERT_EQ(graph->AddFilter(capture.get(), L"Video Capture"), S_OK);
        ComPtr<IBaseFilter> grabberFilter;
        ASSERT_EQ(CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   grabberFilter.put_void()),
                  S_OK);
        ASSERT_EQ(graph->AddFilter(grabberFilter.get(), L"Sample Grabber"), S_OK);
        ComPtr<ISampleGrabber> grabber = QueryAs<ISampleGrabber>(grabberFilter.get());
        ComPtr<CountingCallback> callback = MakeCom<CountingCallback>();
        // The 1 selects BufferCB; 0 would select SampleCB.
        ASSERT_EQ(grabber->SetCallback(callback.get(), 1), S_OK);
        ComPtr<TestSinkFilter> renderer = MakeCom<TestSinkFilter>(std::vector<GUID>{route.rendererTakes});
        renderer->copySamples = true;
        ASSERT_EQ(graph->AddFilter(renderer.get(), L"Renderer"), S_OK);

        ASSERT_EQ(graph->Render(capture->GetPin(0)), S_OK);
        // The grabber's callback is handed pictures: a compressed stream is decoded before it.
        AM_MEDIA_TYPE grabbed{};
        ASSERT_EQ(grabber->GetConnectedMediaType(&grabbed), S_OK);
        // This holds for every route: MJPEG is decoded ahead of the grabber, and the change to
        // I420 or YV12 comes after it.
        EXPECT_EQ(grabbed.subtype, MEDIASUBTYPE_YUY2);
        FreeMediaType(grabbed);

        ComPtr<IMediaControl> control = QueryAs<IMediaControl>(graph.get());
        // Run may return S_FALSE while the graph is still changing state, so any success code will
        // do.
        ASSERT_TRUE(SUCCEEDED(control->Run()));
        const std::vector<std::uint8_t> frame = route.cameraFormat == V4L2_PIX_FMT_MJPEG
                                                    ? Jpeg(176, 144)
                                                    : std::vector<std::uint8_t>(176 * 144 * 2, 0x80);
        camera->PushFrame(frame);
        // The length check below relies on the grabber, which sits upstream, having called back by
        // the time the renderer has its sample.
        ASSERT_TRUE(renderer->WaitForSamples(1));
        EXPECT_EQ(renderer->Samples()[0].bytes.size(), route.rendererFrameBytes);
        EXPECT_EQ(callback->lastLength.load(), LONG{176 * 144 * 2});
        control->Stop();
        grabber->SetCallback(nullptr, 1);
        // Counted while the graph still exists, so stopping alone must release the buffers.
        EXPECT_EQ(system.LiveMappings(), 0);
    }
    EXPECT_EQ(system.OpenHandles(), 0);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Routes, GraphCapture,
    testing::Values(Route{"MjpegToYuy2Renderer", V4L2_PIX_FMT_MJPEG, MEDIASUBTYPE_YUY2, 176 * 144 * 2},
                    Route{"MjpegToI420Renderer", V4L2_PIX_FMT_MJPEG, MEDIASUBTYPE_I420, 176 * 144 * 3 / 2},
                    Route{"Yuy2ToYv12Renderer", V4L2_PIX_FMT_YUYV, MEDIASUBTYPE_YV12, 176 * 144 * 3 / 2}),
    [](const auto& row) { return std::string(row.param.name); });
} // namespace

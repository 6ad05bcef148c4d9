// The capture filter over a fake device: formats, SetFormat, streaming, injected faults, no leaks.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <tuple>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/V4l2CaptureFilter.h"
#include "platform/media/graph/SystemClock.h"
#include "tests/fakes/EventRecordingGraph.h"
#include "tests/fakes/FakeV4l2System.h"
#include "tests/fakes/TestSinkFilter.h"

namespace {
// YUYV takes two bytes per pixel, so a 176x144 frame is 352 bytes per row times 144 rows, or 50688
// bytes.
constexpr std::size_t kYuyvFrame = 176 * 2 * 144;

// Builds a frame that can be recognised. Seed 1 gives 1, 8, 15 and so on up to 246 at index 35,
// then wraps to 2, since 253 % 251 is 2. The pattern repeats every 251 bytes, which does not fit
// the 352-byte row, so shifted rows show. Different seeds below 251 differ at each byte, so
// swapped frames show too.
std::vector<std::uint8_t> Pattern(std::size_t bytes, std::uint8_t seed)
{
    std::vector<std::uint8_t> frame(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        frame[i] = static_cast<std::uint8_t>((i * 7 + seed) % 251);
    return frame;
}

// The parts of a media type that these tests compare, held by value so that the type itself can be
// freed at once.
struct Offered {
    GUID subtype;
    LONG width;
    LONG height;
    WORD bitCount;
    REFERENCE_TIME frameTime;
    bool operator==(const Offered& o) const
    {
        return subtype == o.subtype && width == o.width && height == o.height && bitCount == o.bitCount &&
               frameTime == o.frameTime;
    }
};

// Walks the pin's enumerator to its end and keeps the order, which the tests rely on when they
// index the result. A type without a video header fails the test but does not stop the walk.
std::vector<Offered> OfferedTypes(IPin* pin)
{
    std::vector<Offered> offered;
    ComPtr<IEnumMediaTypes> types;
    EXPECT_EQ(pin->EnumMediaTypes(types.put()), S_OK);
    AM_MEDIA_TYPE* type = nullptr;
    while (types->Next(1, &type, nullptr) == S_OK) {
        const VIDEOINFOHEADER* vih = VideoInfoOf(*type);
        EXPECT_TRUE(vih);
        if (vih)
            offered.push_back({type->subtype, vih->bmiHeader.biWidth, vih->bmiHeader.biHeight,
                               vih->bmiHeader.biBitCount, vih->AvgTimePerFrame});
        // Next hands over a newly allocated type each time, so it is freed before the pointer is
        // overwritten.
        DeleteMediaType(type);
    }
    return offered;
}
} // namespace

// Sets up a capture filter on one fake camera and a sink that share a graph and a clock, but
// leaves the pins unconnected. A test calls Connect and then Run; TearDown undoes whatever was
// reached and checks that mappings, streaming and handles are gone.
class CaptureFilter : public testing::Test {
protected:
    void SetUp() override
    {
        // The camera has to be in place before the filter joins the graph, because joining is when
        // the formats are read.
        system.Add("/dev/video0", camera);
        ASSERT_EQ(V4l2CaptureFilter::Create({"/dev/video0", "Fake Camera", "platform:fake"}, &filter), S_OK);
        filter->JoinFilterGraph(graph.get(), L"Video Capture");
        sink->copySamples = true;
        sink->JoinFilterGraph(graph.get(), L"Sink");
        filter->SetSyncSource(clock.get());
        sink->SetSyncSource(clock.get());
    }

    void TearDown() override
    {
        // When Create failed in SetUp there is nothing to undo.
        if (!filter)
            return;
        Stop();
        pin()->Disconnect();
        sink->InputPin()->Disconnect();
        filter->JoinFilterGraph(nullptr, nullptr);
        sink->JoinFilterGraph(nullptr, nullptr);
        // Mappings and streaming must already be over here. Open handles are counted only after
        // the filter is released, since it keeps its own node open until then.
        EXPECT_EQ(system.LiveMappings(), 0);
        EXPECT_FALSE(camera->Streaming());
        filter = nullptr;
        EXPECT_EQ(system.OpenHandles(), 0);
    }

    IPin* pin() { return filter->GetPin(0); }
    HRESULT Connect() { return pin()->Connect(sink->InputPin(), nullptr); }
    // The sink runs first so that it is ready for the first frame. The result is the capture
    // filter's, which is how the tests see a failed start.
    HRESULT Run()
    {
        REFERENCE_TIME now = 0;
        clock->GetTime(&now);
        sink->Run(now);
        return filter->Run(now);
    }
    // Many tests call this themselves before TearDown calls it again, so stopping a stopped filter
    // must do no harm.
    void Stop()
    {
        filter->Stop();
        sink->Stop();
    }
    ComPtr<IAMStreamConfig> Config() { return QueryAs<IAMStreamConfig>(pin()); }

    // Members are destroyed in reverse order, so the filter goes before the sink, clock, graph and
    // fake system it works with.
    FakeV4l2System system;
    std::shared_ptr<FakeV4l2Device> camera = FakeV4l2System::MakeCamera("Fake Camera");
    ComPtr<EventRecordingGraph> graph = MakeCom<EventRecordingGraph>();
    ComPtr<IReferenceClock> clock = MakeCom<CSystemClock>();
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>();
    ComPtr<V4l2CaptureFilter> filter;
};

TEST_F(CaptureFilter, OffersEveryFormatAndSizeAtItsFastestFrameRate)
{
    // Frame times are in units of 100 ns: 10,000,000 / 30 gives 333333. Other tests rely on this
    // order, where index 0 is YUY2 and index 3 is MJPG, both at 176x144.
    const std::vector<Offered> expected{
        {MEDIASUBTYPE_YUY2, 176, 144, 16, 333333}, {MEDIASUBTYPE_YUY2, 320, 240, 16, 333333},
        {MEDIASUBTYPE_YUY2, 640, 480, 16, 333333}, {MEDIASUBTYPE_MJPG, 176, 144, 24, 333333},
        {MEDIASUBTYPE_MJPG, 640, 480, 24, 333333},
    };
    EXPECT_EQ(OfferedTypes(pin()), expected);
    int count = 0, size = -1;
    EXPECT_EQ(Config()->GetNumberOfCapabilities(&count, &size), S_OK);
    EXPECT_EQ(count, 5);

    FILTER_INFO info{};
    ASSERT_EQ(filter->QueryFilterInfo(&info), S_OK);
    EXPECT_STREQ(info.achName, L"Video Capture");
    // QueryFilterInfo adds a reference to the graph it returns, and the caller has to give it
    // back.
    if (info.pGraph)
        info.pGraph->Release();
}

// Needs a camera with other formats than the fixture's, so it builds its own system, filter and
// graph.
TEST(CaptureFormats, StepwiseSizesAreSampledAndLayoutsMapToTheirSubtypes)
{
    FakeV4l2System system;
    auto camera = std::make_shared<FakeV4l2Device>("Stepwise");
    // Widths run from 160 to 1280 in steps of 16 and heights from 120 to 720 in steps of 8. That
    // is far too many sizes to list, so the filter offers a set of common ones.
    camera->AddFormat({V4L2_PIX_FMT_NV12, {}, v4l2_frmsize_stepwise{160, 1280, 16, 120, 720, 8}, {{1, 25}}});
    camera->AddFormat({V4L2_PIX_FMT_SGRBG10, {{640, 480}}, std::nullopt, {{1, 30}}}); // raw Bayer: not offered
    camera->AddFormat({V4L2_PIX_FMT_YUV420, {{320, 240}}, std::nullopt, {{1, 30}, {1, 60}}});
    camera->AddFormat({V4L2_PIX_FMT_YVU420, {{320, 240}}, std::nullopt, {{1, 30}}});
    camera->AddFormat({V4L2_PIX_FMT_BGR24, {{320, 240}}, std::nullopt, {{1, 30}}});
    system.Add("/dev/video0", camera);
    ComPtr<V4l2CaptureFilter> filter;
    ASSERT_EQ(V4l2CaptureFilter::Create({"/dev/video0", "Stepwise", ""}, &filter), S_OK);
    ComPtr<EventRecordingGraph> graph = MakeCom<EventRecordingGraph>();
    ASSERT_EQ(filter->JoinFilterGraph(graph.get(), L"Video Capture"), S_OK); // the formats are read on joining

    std::vector<Offered> expected;
    // Each size lies on the steps: 352x288 is 160 + 12 * 16 by 120 + 21 * 8. The last is the
    // largest the range allows. At 25 frames per second the frame time is 10,000,000 / 25 =
    // 400000.
    for (auto [w, h] :
         {std::pair{160, 120}, {176, 144}, {320, 240}, {352, 288}, {640, 360}, {640, 480}, {800, 600}, {1280, 720}})
        expected.push_back({MEDIASUBTYPE_NV12, w, h, 12, 400000});
    // Of the rates 30 and 60 the faster one counts, and 10,000,000 / 60 is cut to 166666.
    expected.push_back({MEDIASUBTYPE_I420, 320, 240, 12, 166666});
    expected.push_back({MEDIASUBTYPE_YV12, 320, 240, 12, 333333});
    expected.push_back({MEDIASUBTYPE_RGB24, 320, 240, 24, 333333});
    EXPECT_EQ(OfferedTypes(filter->GetPin(0)), expected);
    // The graph is declared after the filter and so is released first; the filter has to leave it
    // before that.
    filter->JoinFilterGraph(nullptr, nullptr);
}

TEST_F(CaptureFilter, SetFormatChoosesTheTypeOfTheNextConnection)
{
    AM_MEDIA_TYPE* mjpeg = nullptr;
    ASSERT_EQ(Config()->GetStreamCaps(3, &mjpeg, nullptr), S_OK);
    reinterpret_cast<VIDEOINFOHEADER*>(mjpeg->pbFormat)->AvgTimePerFrame = 666666; // ask for 15 frames per second
    EXPECT_EQ(Config()->SetFormat(mjpeg), S_OK);
    // The type is freed right after SetFormat, so the pin needs its own copy for the checks that
    // follow.
    DeleteMediaType(mjpeg);

    const auto offered = OfferedTypes(pin());
    ASSERT_EQ(offered.size(), 5u);
    // The chosen frame time shows up in the type's old place, and the number of offered types
    // stays at five.
    EXPECT_EQ(offered[3], (Offered{MEDIASUBTYPE_MJPG, 176, 144, 24, 666666}));

    ASSERT_EQ(Connect(), S_OK);
    EXPECT_EQ(camera->CurrentFormat().pixelformat, V4L2_PIX_FMT_MJPEG);
    EXPECT_EQ(camera->CurrentFormat().width, 176u);
    // The driver keeps the rate as a fraction of a second, so it is compared with a tolerance:
    // 666666 units are 0.0666666 s, against 1/15 = 0.0666667 s.
    const v4l2_fract interval = camera->CurrentInterval();
    EXPECT_NEAR(double(interval.numerator) / interval.denominator, 1.0 / 15, 1e-4);
    AM_MEDIA_TYPE connected{};
    ASSERT_EQ(pin()->ConnectionMediaType(&connected), S_OK);
    EXPECT_EQ(connected.subtype, MEDIASUBTYPE_MJPG);
    // Frees only what the structure points to, since connected itself lives on the stack.
    // DeleteMediaType is for types that were allocated whole.
    FreeMediaType(connected);

    // Connected, the format cannot change; a size the device lacks is refused.
    AM_MEDIA_TYPE* yuy2 = nullptr;
    ASSERT_EQ(Config()->GetStreamCaps(0, &yuy2, nullptr), S_OK);
    EXPECT_EQ(Config()->SetFormat(yuy2), VFW_E_ALREADY_CONNECTED);
    // Both ends are released, so the next refusal comes from the width of 200 and not from the
    // connection.
    pin()->Disconnect();
    sink->InputPin()->Disconnect();
    reinterpret_cast<VIDEOINFOHEADER*>(yuy2->pbFormat)->bmiHeader.biWidth = 200;
    EXPECT_EQ(Config()->SetFormat(yuy2), VFW_E_INVALIDMEDIATYPE);
    DeleteMediaType(yuy2);
    // Null withdraws the choice, so index 3 goes back to its fastest frame time.
    EXPECT_EQ(Config()->SetFormat(nullptr), S_OK);
    EXPECT_EQ(OfferedTypes(pin())[3].frameTime, 333333);
}

TEST_F(CaptureFilter, SettingEveryMatchingSizeWhileEnumeratingLeavesTheLastInForce)
{
    // The camera view probes this way: every type of its size is set in turn.
    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(pin()->EnumMediaTypes(types.put()), S_OK);
    AM_MEDIA_TYPE* type = nullptr;
    int seen = 0, set = 0;
    while (types->Next(1, &type, nullptr) == S_OK) {
        ++seen;
        const VIDEOINFOHEADER* vih = VideoInfoOf(*type);
        if (vih && vih->bmiHeader.biWidth == 176 && vih->bmiHeader.biHeight == 144) {
            EXPECT_EQ(Config()->SetFormat(type), S_OK);
            ++set;
        }
        DeleteMediaType(type);
    }
    // SetFormat is called in the middle of the walk and must not end or restart it. An enumerator
    // made invalid by the change would stop short of five.
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(set, 2);
    ASSERT_EQ(Connect(), S_OK);
    // YUY2 and MJPG both come in 176x144, and MJPG is set last, so it wins although YUY2 is listed
    // first.
    EXPECT_EQ(camera->CurrentFormat().pixelformat, V4L2_PIX_FMT_MJPEG);
    EXPECT_EQ(camera->CurrentFormat().width, 176u);
}

TEST_F(CaptureFilter, DeliversFramesWithRisingTimeStampsRebasedToTheStreamStart)
{
    ASSERT_EQ(Connect(), S_OK);
    ASSERT_EQ(Run(), S_OK);
    EXPECT_TRUE(camera->Streaming());
    // Each frame gets its own seed, so a lost, repeated or swapped frame fails the comparison
    // below.
    for (std::uint8_t i = 0; i < 3; ++i)
        camera->PushFrame(Pattern(kYuyvFrame, i));
    ASSERT_TRUE(sink->WaitForSamples(3));
    const auto samples = sink->Samples();
    for (std::uint8_t i = 0; i < 3; ++i)
        EXPECT_EQ(samples[i].bytes, Pattern(kYuyvFrame, i)) << int(i);
    EXPECT_GE(samples[0].start, 0);
    EXPECT_LT(samples[0].start, 10'000'000); // within a second of the start
    // Spaced as the driver captured them (1/30 s), stop one frame time after start.
    EXPECT_EQ(samples[1].start - samples[0].start, 333330);
    EXPECT_EQ(samples[2].start - samples[1].start, 333330);
    EXPECT_EQ(samples[0].stop - samples[0].start, 333333);
    Stop();
    EXPECT_FALSE(camera->Streaming());
    EXPECT_EQ(system.LiveMappings(), 0);
    EXPECT_EQ(system.OpenHandles(), 1); // the filter's own node, until it goes

    // A second run starts the device again.
    ASSERT_EQ(Run(), S_OK);
    camera->PushFrame(Pattern(kYuyvFrame, 9));
    // The sink still counts the three samples of the first run, so the first frame of the second
    // run is the fourth.
    ASSERT_TRUE(sink->WaitForSamples(4));
    EXPECT_EQ(camera->StreamOnCount(), 2);
}

TEST_F(CaptureFilter, StartSetsTheConnectedFormatAgainAfterAnotherProgramChangedIt)
{
    ASSERT_EQ(Connect(), S_OK);
    {
        // A second handle plays the other program. The block closes it before the run, so only its
        // format change remains.
        std::unique_ptr<V4l2Device> other = system.Open("/dev/video0", nullptr);
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
        format.fmt.pix.width = 640;
        format.fmt.pix.height = 480;
        ASSERT_EQ(other->Ioctl(VIDIOC_S_FMT, &format), 0);
    }
    ASSERT_EQ(Run(), S_OK);
    // The width was 640 just before Run, so 176 shows that the start sets the format again.
    // Otherwise the frame pushed next would not have the size the filter expects.
    EXPECT_EQ(camera->CurrentFormat().width, 176u);
    camera->PushFrame(Pattern(kYuyvFrame, 3));
    ASSERT_TRUE(sink->WaitForSamples(1));
    EXPECT_EQ(sink->Samples()[0].bytes, Pattern(kYuyvFrame, 3));
}

TEST_F(CaptureFilter, StopsWhileTheDeviceStallsWithEveryBufferQueued)
{
    ASSERT_EQ(Connect(), S_OK);
    ASSERT_EQ(Run(), S_OK);
    EXPECT_EQ(camera->QueuedBuffers(), 4);
    // No frame was pushed, so the capture side has nothing to dequeue. Stop must end that wait by
    // itself; if it waited for a frame, the test would hang.
    Stop();
    EXPECT_FALSE(camera->Streaming());
    EXPECT_TRUE(sink->Samples().empty());
}

// inject is a plain function pointer, so the lambdas in the table cannot capture anything.
struct TransientFault {
    const char* name;
    void (*inject)(FakeV4l2Device&);
};

class CaptureTransientFault : public CaptureFilter, public testing::WithParamInterface<TransientFault> {};

TEST_P(CaptureTransientFault, IsSkippedAndTheNextFrameArrives)
{
    ASSERT_EQ(Connect(), S_OK);
    ASSERT_EQ(Run(), S_OK);
    GetParam().inject(*camera);
    camera->PushFrame(Pattern(kYuyvFrame, 42));
    ASSERT_TRUE(sink->WaitForSamples(1));
    camera->WaitUntilServed();
    Stop();
    // Read after Stop, so no late sample can be missed. Exactly one sample means that the faulty
    // frame was dropped and not passed on.
    const auto samples = sink->Samples();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].bytes, Pattern(kYuyvFrame, 42));
    EXPECT_TRUE(graph->Events().empty());
}

// Each fault here must cost at most its own frame and raise no event. ShortFrame sends 100 bytes
// where 50688 are due. The name of each row becomes part of the test's name, so it must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Faults, CaptureTransientFault,
    testing::Values(TransientFault{"EAGAIN", [](FakeV4l2Device& d) { d.PushDequeueError(EAGAIN); }},
                    TransientFault{"EINTR", [](FakeV4l2Device& d) { d.PushDequeueError(EINTR); }},
                    TransientFault{"EIO", [](FakeV4l2Device& d) { d.PushDequeueError(EIO); }},
                    TransientFault{"ErrorFlag", [](FakeV4l2Device& d) { d.PushErrorFrame(); }},
                    TransientFault{"ShortFrame", [](FakeV4l2Device& d) { d.PushFrame(Pattern(100, 1)); }},
                    TransientFault{"OneRequeueFails",
                                   [](FakeV4l2Device& d) {
                                       // The failure is armed before the short frame. That frame
                                       // is dropped, so its buffer goes back to the driver and
                                       // meets the refusal; the next good frame has to arrive in
                                       // one of the other three buffers.
                                       d.FailIoctl(VIDIOC_QBUF, EINVAL);
                                       d.PushFrame(Pattern(100, 1));
                                   }}),
    [](const auto& row) { return std::string(row.param.name); });

struct FatalFault {
    const char* name;
    void (*inject)(FakeV4l2Device&);
    LONG event;
    std::size_t samples; // delivered in all, the frame before the fault included
};

// Where the transient faults must be survived, these must end the stream with exactly one expected
// event code and no further samples.
class CaptureFatalFault : public CaptureFilter, public testing::WithParamInterface<FatalFault> {};

TEST_P(CaptureFatalFault, EndsTheStreamWithAnEventAndLeaksNothing)
{
    ASSERT_EQ(Connect(), S_OK);
    ASSERT_EQ(Run(), S_OK);
    camera->PushFrame(Pattern(kYuyvFrame, 1));
    ASSERT_TRUE(sink->WaitForSamples(1));
    // The delivered frame's buffer goes back to the driver after delivery; inject the fault only
    // once it has, so every case starts from the same four queued buffers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The wait is limited to five seconds, and the assertion after it tells a timeout from
    // success.
    while (camera->QueuedBuffers() < 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(camera->QueuedBuffers(), 4);
    GetParam().inject(*camera);
    EXPECT_EQ(graph->WaitForEvent(), GetParam().event);
    // Pushed after the event, so it must not reach the sink; the sample count below would show it.
    camera->PushFrame(Pattern(kYuyvFrame, 2));
    Stop(); // TearDown checks that every mapping went and the node closes
    EXPECT_EQ(sink->Samples().size(), GetParam().samples);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CaptureFatalFault,
    testing::Values(FatalFault{"DequeueENODEV", [](FakeV4l2Device& d) { d.PushDequeueError(ENODEV); }, EC_DEVICE_LOST,
                               1},
                    FatalFault{"Unplugged", [](FakeV4l2Device& d) { d.Unplug(); }, EC_DEVICE_LOST, 1},
                    FatalFault{"PersistentEIO",
                               [](FakeV4l2Device& d) {
                                   // One EIO is skipped, as the transient cases show, but a long
                                   // run of them counts as fatal. Forty is enough to pass the
                                   // filter's limit.
                                   for (int i = 0; i < 40; ++i)
                                       d.PushDequeueError(EIO);
                               },
                               EC_ERRORABORT, 1},
                    FatalFault{"RequeueAlwaysFails",
                               [](FakeV4l2Device& d) {
                                   // The refusal lasts for more requeues than there are buffers.
                                   // The four queued buffers each deliver one frame and never
                                   // return, so the stream runs dry: 1 frame before the fault plus
                                   // 4 makes 5.
                                   d.FailIoctl(VIDIOC_QBUF, EINVAL, 100);
                                   for (std::uint8_t i = 0; i < 4; ++i)
                                       d.PushFrame(Pattern(kYuyvFrame, i));
                               },
                               EC_ERRORABORT, 5}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CaptureFilter, BusyFormatRequestFailsTheConnection)
{
    camera->FailIoctl(VIDIOC_S_FMT, EBUSY, 100); // every offered type is tried in turn
    EXPECT_TRUE(FAILED(Connect()));
    EXPECT_FALSE(filter->GetPin(0)->IsConnected());
    // Clears what is left of the hundred failures, so that the second attempt meets a working
    // device.
    camera->FailIoctl(VIDIOC_S_FMT, 0, 0);
    EXPECT_EQ(Connect(), S_OK); // the device is free again
}

struct StartFault {
    const char* name;
    void (*inject)(FakeV4l2Device&);
};

class CaptureStartFault : public CaptureFilter, public testing::WithParamInterface<StartFault> {};

TEST_P(CaptureStartFault, FailsTheStartAndUndoesEveryStep)
{
    ASSERT_EQ(Connect(), S_OK);
    // Injected after Connect, because connecting sets the format too and BusyFormat would
    // otherwise fail there instead of at the start.
    GetParam().inject(*camera);
    EXPECT_TRUE(FAILED(Run()));
    // Checked without calling Stop, so the failed start has to clean up after itself. The next Run
    // also comes without a Stop in between.
    EXPECT_EQ(system.LiveMappings(), 0);
    EXPECT_FALSE(camera->Streaming());
    // Once the fault is gone the device starts.
    camera->FailMmap(false);
    ASSERT_EQ(Run(), S_OK);
    camera->PushFrame(Pattern(kYuyvFrame, 5));
    EXPECT_TRUE(sink->WaitForSamples(1));
}

// The faults strike at different steps of the start, so each leaves a different amount to undo.
// The failing requests wear off by themselves, while FailMmap stays on until the test switches it
// off.
INSTANTIATE_TEST_SUITE_P(
    Faults, CaptureStartFault,
    testing::Values(StartFault{"BusyBuffers", [](FakeV4l2Device& d) { d.FailIoctl(VIDIOC_REQBUFS, EBUSY); }},
                    StartFault{"MmapFails", [](FakeV4l2Device& d) { d.FailMmap(true); }},
                    StartFault{"StreamOnFails", [](FakeV4l2Device& d) { d.FailIoctl(VIDIOC_STREAMON, EIO); }},
                    StartFault{"BusyFormat", [](FakeV4l2Device& d) { d.FailIoctl(VIDIOC_S_FMT, EBUSY); }}),
    [](const auto& row) { return std::string(row.param.name); });

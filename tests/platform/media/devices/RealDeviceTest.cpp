// Capture from the machine's real /dev/video0 (the real-driver lane runs these under a kernel
// with a virtual capture driver); skipped where the machine has no such device.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTabWidget>
#include <QWidget>

#include <linux/videodev2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/DeviceClasses.h"
#include "platform/media/devices/DeviceInterfaces.h"
#include "platform/media/devices/PropertyFrame.h"
#include "platform/media/devices/V4l2CaptureFilter.h"
#include "platform/media/graph/SystemClock.h"
#include "tests/fakes/EventRecordingGraph.h"
#include "tests/fakes/TestSinkFilter.h"

namespace {
// What each open descriptor of this process refers to.
std::vector<std::string> OpenDescriptors()
{
    // Reading /proc/self/fd opens a descriptor of its own, which appears in the list. It is there
    // in each call alike, so it cancels out when two lists are compared. A link that cannot be
    // read adds an empty string instead of throwing, because the error goes to ec.
    std::vector<std::string> targets;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        targets.push_back(std::filesystem::read_symlink(entry.path(), ec).string());
    // Sorted, two lists compare equal whatever order the descriptors were opened in. Duplicates
    // are kept, so a node opened twice shows up twice.
    std::sort(targets.begin(), targets.end());
    return targets;
}

// Mappings of device nodes in this process.
int DeviceMappings()
{
    // The kernel writes one line per mapping with the mapped path at its end, so this counts
    // mappings, not devices. A path that contains /dev/video counts whichever node it names.
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        if (line.find("/dev/video") != std::string::npos)
            ++count;
    return count;
}

class RealDevice : public testing::Test {
protected:
    void SetUp() override
    {
        // A missing device normally skips the test. With VIDMO_REQUIRE_DEVICE set, even to an
        // empty value, it fails instead, so a lane that promises a device cannot pass by skipping.
        // Either macro returns from SetUp, and gtest then leaves out the test body.
        if (!std::filesystem::exists("/dev/video0")) {
            if (std::getenv("VIDMO_REQUIRE_DEVICE"))
                FAIL() << "VIDMO_REQUIRE_DEVICE is set but there is no /dev/video0";
            GTEST_SKIP() << "no /dev/video0 on this machine; scripts/lanes/vivid.sh runs these against a real driver";
        }
        // The classes have to be registered before FirstDevice asks CoCreateInstance for the
        // device enumerator. SetUp runs for each test, so registration is repeated within one
        // process.
        RegisterDeviceClasses();
    }

    // The first capture device the system device enumerator lists, bound to its filter.
    ComPtr<IBaseFilter> FirstDevice(std::wstring* name)
    {
        ComPtr<ICreateDevEnum> devices;
        EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                   devices.put_void()),
                  S_OK);
        ComPtr<IEnumMoniker> monikers;
        EXPECT_EQ(devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.put(), 0), S_OK);
        // An empty category yields no moniker enumerator. Returning null avoids a call through a
        // null pointer, so callers must check the result before using it.
        if (!monikers)
            return nullptr;
        ComPtr<IMoniker> moniker;
        EXPECT_EQ(monikers->Next(1, moniker.put(), nullptr), S_OK);
        ComPtr<IPropertyBag> bag;
        EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.put_void()), S_OK);
        VARIANT value;
        VariantInit(&value);
        EXPECT_EQ(bag->Read(L"FriendlyName", &value, nullptr), S_OK);
        // The string is copied before VariantClear frees it. With another variant type *name stays
        // as the caller passed it.
        if (value.vt == VT_BSTR)
            *name = value.bstrVal;
        VariantClear(&value);
        ComPtr<IBaseFilter> filter;
        EXPECT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.put_void()), S_OK);
        return filter;
    }
};
} // namespace

TEST_F(RealDevice, IsFoundNamedAndStreamsEveryFormatItOffersWithoutLeaks)
{
    // Taken before the enumerator exists, so a descriptor left open by enumeration or binding
    // would also show in the later comparisons.
    const auto descriptorsBefore = OpenDescriptors();
    std::wstring name;
    ComPtr<IBaseFilter> filter = FirstDevice(&name);
    ASSERT_TRUE(filter);
    EXPECT_FALSE(name.empty());
    std::wcout << L"device: " << name << std::endl;

    // The bound filter holds the node open only while in a graph, where its pin offers formats.
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore) << "binding opened the node";
    ComPtr<EventRecordingGraph> graph = MakeCom<EventRecordingGraph>();
    ComPtr<IReferenceClock> clock = MakeCom<CSystemClock>();
    ASSERT_EQ(filter->JoinFilterGraph(graph.get(), L"Video Capture"), S_OK);
    filter->SetSyncSource(clock.get());

    // GetPin belongs to the concrete class, not to IBaseFilter, so this relies on the enumerator
    // having built a V4l2CaptureFilter.
    auto* capture = static_cast<V4l2CaptureFilter*>(filter.get());
    IPin* pin = capture->GetPin(0);
    ComPtr<IAMStreamConfig> config = QueryAs<IAMStreamConfig>(pin);
    ASSERT_TRUE(config);
    int count = 0, size = 0;
    ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    ASSERT_GT(count, 0);

    // One size of each layout: the smallest the device lists, to keep the emulated driver quick.
    std::vector<GUID> tried;
    for (int i = 0; i < count; ++i) {
        AM_MEDIA_TYPE* type = nullptr;
        ASSERT_EQ(config->GetStreamCaps(i, &type, nullptr), S_OK);
        const VIDEOINFOHEADER* vih = VideoInfoOf(*type);
        std::printf("offered %08X %dx%d bits %d frame time %lld\n", static_cast<unsigned>(type->subtype.Data1),
                    static_cast<int>(vih->bmiHeader.biWidth), static_cast<int>(vih->bmiHeader.biHeight),
                    static_cast<int>(vih->bmiHeader.biBitCount), static_cast<long long>(vih->AvgTimePerFrame));
        const bool seen = std::find(tried.begin(), tried.end(), type->subtype) != tried.end();
        // The choice goes by list order: the first entry of a subtype that is at most 640 wide is
        // streamed, and later ones of that subtype are only printed. With 320x180 listed before
        // 640x360, only 320x180 runs.
        if (!seen && vih->bmiHeader.biWidth <= 640) {
            tried.push_back(type->subtype);
            // A new sink for each layout starts its sample count at zero, so the wait for three
            // samples cannot be met by frames of the previous layout.
            ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>();
            sink->copySamples = true;
            sink->SetSyncSource(clock.get());
            // The format has to be set while the pin is unconnected; the connection made next then
            // uses it.
            EXPECT_EQ(config->SetFormat(type), S_OK);
            ASSERT_EQ(pin->Connect(sink->InputPin(), nullptr), S_OK);
            REFERENCE_TIME now = 0;
            clock->GetTime(&now);
            // The sink runs before the source, so it is ready for the first frame, and both get
            // the same start time as the base of their time stamps.
            sink->Run(now);
            ASSERT_EQ(filter->Run(now), S_OK);
            // An expectation rather than an assertion, so that a device without frames is still
            // stopped and disconnected below.
            EXPECT_TRUE(sink->WaitForSamples(3)) << "no frames in " << vih->bmiHeader.biWidth;
            filter->Stop();
            sink->Stop();
            // Stopping alone must unmap the buffers; the pins are still connected here.
            EXPECT_EQ(DeviceMappings(), 0);
            const auto samples = sink->Samples();
            // Compares neighbours, so it starts at the second sample. Equal time stamps fail too.
            for (std::size_t s = 1; s < samples.size(); ++s)
                EXPECT_GT(samples[s].start, samples[s - 1].start);
            // MJPEG frames vary in length with the picture. The other layouts must fill
            // biSizeImage exactly; a YUY2 frame of 320x240 would be 320 * 240 * 2 = 153600 bytes.
            if (!(type->subtype == MEDIASUBTYPE_MJPG)) {
                for (const auto& sample : samples) {
                    EXPECT_EQ(sample.bytes.size(), vih->bmiHeader.biSizeImage);
                }
            }
            std::printf("  streamed %zu frames\n", samples.size());
            // Each end is disconnected by its own call. The next pass needs the capture pin free
            // again for SetFormat and Connect.
            pin->Disconnect();
            sink->InputPin()->Disconnect();
        }
        // GetStreamCaps gave this type to the caller to free. vih points into it, so the type must
        // outlive the last use of vih above.
        DeleteMediaType(type);
    }
    EXPECT_FALSE(tried.empty());
    EXPECT_TRUE(graph->Events().empty());
    // Leaving the graph comes first, then the last references go. Only then can the descriptor
    // list match the one taken at the start.
    filter->JoinFilterGraph(nullptr, nullptr);
    config = nullptr; // holds the filter through its pin
    filter = nullptr;
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore) << testing::PrintToString(OpenDescriptors());
}

TEST_F(RealDevice, ControlsAreListedAndAChangeReachesTheDriver)
{
    std::wstring name;
    ComPtr<IBaseFilter> filter = FirstDevice(&name);
    ASSERT_TRUE(filter);
    // The filter is not in a graph in this test, so its controls must be readable and writable
    // without one.
    ComPtr<IDeviceControls> controls = QueryAs<IDeviceControls>(filter.get());
    ASSERT_TRUE(controls);
    std::vector<DeviceControlClass> classes;
    ASSERT_EQ(controls->GetControls(&classes), S_OK);
    ASSERT_FALSE(classes.empty());
    // Points into classes, so it is valid only until that vector is cleared below.
    const DeviceControl* brightness = nullptr;
    for (const auto& group : classes) {
        std::printf("class %s: %zu controls\n", group.name.c_str(), group.controls.size());
        for (const auto& c : group.controls)
            if (c.id == V4L2_CID_BRIGHTNESS)
                brightness = &c;
    }
    if (!brightness)
        GTEST_SKIP() << "the device has no brightness control";
    // Picks an end of the range that differs from the present value, so that the write is a real
    // change. With a range of 0 to 255, a value of 128 leads to 0 and a value of 0 leads to 255.
    const std::int64_t wanted = brightness->value == brightness->minimum ? brightness->maximum : brightness->minimum;
    EXPECT_EQ(controls->SetControl(V4L2_CID_BRIGHTNESS, wanted), S_OK);
    // The list is read afresh so that the comparison uses what the device reports after the write,
    // not the earlier copy.
    classes.clear();
    ASSERT_EQ(controls->GetControls(&classes), S_OK);
    for (const auto& group : classes) {
        for (const auto& c : group.controls) {
            if (c.id == V4L2_CID_BRIGHTNESS) {
                EXPECT_EQ(c.value, wanted);
            }
        }
    }
}

TEST_F(RealDevice, PropertyFrameShowsEveryControlUnderItsName)
{
    std::wstring name;
    ComPtr<IBaseFilter> filter = FirstDevice(&name);
    ASSERT_TRUE(filter);
    std::vector<DeviceControlClass> classes;
    ASSERT_EQ(QueryAs<IDeviceControls>(filter.get())->GetControls(&classes), S_OK);
    ComPtr<ISpecifyPropertyPages> specify = QueryAs<ISpecifyPropertyPages>(filter.get());
    ASSERT_TRUE(specify);
    CAUUID pages{};
    ASSERT_EQ(specify->GetPages(&pages), S_OK);
    IUnknown* objects[] = {filter.get()};
    int missing = 0;
    // The hook must be in place before OleCreatePropertyFrame is called. The checks run inside it,
    // so their result leaves through the captured counter.
    property_frame::ScopedHook hook([&](QDialog& dialog) {
        // A tab per control class, then the Capture Format tab.
        auto* tabs = dialog.findChild<QTabWidget*>();
        // Two control classes, for example, must give three tabs, with the format tab last.
        EXPECT_EQ(tabs->count(), static_cast<int>(classes.size()) + 1);
        EXPECT_EQ(tabs->tabText(tabs->count() - 1), "Capture Format");
        for (const auto& group : classes)
            for (const auto& control : group.controls) {
                // Editors are matched by accessible name, the name a screen reader speaks.
                // findChildren searches the whole tree, so editors on tabs that are not in front
                // are found too.
                bool found = false;
                for (QWidget* w : dialog.findChildren<QWidget*>())
                    found = found || w->accessibleName() == QString::fromStdString(control.name);
                if (!found) {
                    ++missing;
                    std::printf("no editor for %s\n", control.name.c_str());
                }
            }
        return 0;
    });
    EXPECT_EQ(
        OleCreatePropertyFrame(nullptr, 0, 0, L"Video Capture", 1, objects, pages.cElems, pages.pElems, 0, 0, nullptr),
        S_OK);
    // GetPages allocated the array for the caller, and the property frame reads it, so it is freed
    // only after that call.
    CoTaskMemFree(pages.pElems);
    EXPECT_EQ(missing, 0);
}

namespace {
// The fault injections of the virtual driver's own controls.
constexpr std::uint32_t kVividDisconnect = 0x00f0f041;
constexpr std::uint32_t kVividBufferFlagError = 0x00f0f042;
constexpr std::uint32_t kVividReqbufsError = 0x00f0f043;
constexpr std::uint32_t kVividQbufError = 0x00f0f044;
constexpr std::uint32_t kVividStreamonError = 0x00f0f045;
constexpr std::uint32_t kVividFatalStreamingError = 0x00f0f046;

// The first device connected to a sink, ready to run.
class RealDeviceSession : public RealDevice {
protected:
    void SetUp() override
    {
        // A skip or failure in the base SetUp only returns from that function, so its outcome has
        // to be checked before touching a device.
        RealDevice::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::wstring name;
        filter = FirstDevice(&name);
        ASSERT_TRUE(filter);
        controls = QueryAs<IDeviceControls>(filter.get());
        filter->JoinFilterGraph(graph.get(), L"Video Capture");
        filter->SetSyncSource(clock.get());
        sink->SetSyncSource(clock.get());
        ASSERT_EQ(Pin()->Connect(sink->InputPin(), nullptr), S_OK);
    }
    void TearDown() override
    {
        // gtest calls TearDown even after SetUp skipped or failed, and then there may be no
        // filter.
        if (!filter)
            return;
        // The source stops before the sink, and the mappings are checked while the pins are still
        // connected, so Stop itself must have released them.
        filter->Stop();
        sink->Stop();
        EXPECT_EQ(DeviceMappings(), 0);
        Pin()->Disconnect();
        sink->InputPin()->Disconnect();
        filter->JoinFilterGraph(nullptr, nullptr);
        // This reference keeps the filter alive as well. Both must be dropped here, because the
        // members themselves are destroyed only after the descriptor count below.
        controls = nullptr;
        filter = nullptr;
        const auto open = OpenDescriptors();
        EXPECT_EQ(std::count(open.begin(), open.end(), std::string("/dev/video0")), 0);
    }
    IPin* Pin() { return static_cast<V4l2CaptureFilter*>(filter.get())->GetPin(0); }
    HRESULT Run()
    {
        REFERENCE_TIME now = 0;
        clock->GetTime(&now);
        sink->Run(now);
        return filter->Run(now);
    }
    // Presses one of the driver's fault buttons.
    void Inject(std::uint32_t id) { ASSERT_EQ(controls->SetControl(id, 1), S_OK); }

    ComPtr<EventRecordingGraph> graph = MakeCom<EventRecordingGraph>();
    ComPtr<IReferenceClock> clock = MakeCom<CSystemClock>();
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>();
    ComPtr<IBaseFilter> filter;
    ComPtr<IDeviceControls> controls;
};
} // namespace

TEST_F(RealDeviceSession, DamagedBuffersAndARefusedRequeueAreSkipped)
{
    ASSERT_EQ(Run(), S_OK);
    ASSERT_TRUE(sink->WaitForSamples(2));
    Inject(kVividBufferFlagError);
    Inject(kVividQbufError);
    // WaitForSamples takes a total since the sink was made, not a further number. With 3 samples
    // received by now, the next line waits for the seventh.
    const int before = sink->Received();
    EXPECT_TRUE(sink->WaitForSamples(before + 4));
    EXPECT_TRUE(graph->Events().empty());
}

TEST_F(RealDeviceSession, AFatalStreamingErrorEndsTheStreamWithAnAbort)
{
    ASSERT_EQ(Run(), S_OK);
    // A delivered frame shows that the stream was running, so the fault strikes mid-stream and not
    // during the start.
    ASSERT_TRUE(sink->WaitForSamples(1));
    Inject(kVividFatalStreamingError);
    EXPECT_EQ(graph->WaitForEvent(), EC_ERRORABORT);
}

TEST_F(RealDeviceSession, RefusedBuffersOrStreamOnFailTheStartThatThenWorksAgain)
{
    // The two faults hit different stages: buffers are requested before anything is mapped, while
    // streaming is turned on once the buffers are in place.
    for (std::uint32_t fault : {kVividReqbufsError, kVividStreamonError}) {
        Inject(fault);
        EXPECT_TRUE(FAILED(Run())) << std::hex << fault;
        // Checked before Stop, so the failed start itself must have undone its mappings.
        EXPECT_EQ(DeviceMappings(), 0);
        filter->Stop();
        sink->Stop();
    }
    // Nothing is reset between the attempts, so neither a fault nor a half-finished start may
    // linger.
    ASSERT_EQ(Run(), S_OK);
    EXPECT_TRUE(sink->WaitForSamples(2));
}

// Run on its own: the device is gone afterwards.
TEST_F(RealDeviceSession, UnpluggedMidStreamEndsWithDeviceLostAndLeaksNothing)
{
    ASSERT_EQ(Run(), S_OK);
    ASSERT_TRUE(sink->WaitForSamples(1));
    Inject(kVividDisconnect);
    // TearDown still runs after this, so stopping, disconnecting and releasing must also work with
    // the device gone.
    EXPECT_EQ(graph->WaitForEvent(), EC_DEVICE_LOST);
}

// Device search: the system device enumerator over fake V4L2 node lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/DeviceClasses.h"
#include "platform/media/devices/DeviceInterfaces.h"
#include "platform/media/devices/V4l2CaptureFilter.h"
#include "platform/media/graph/GraphClasses.h"
#include "tests/fakes/FakeV4l2System.h"

namespace {
// Searches a fake list of V4L2 nodes through the system device enumerator and checks what comes
// back, from the monikers to the filters bound from them. Search asks for the video input
// category, All drains the enumerator it returns, and ReadText reads one property of a moniker.
// The caller gets the status separately because an empty category is a success without an
// enumerator. Each test sets up its FakeV4l2System before it searches, and the handle counts of
// the fakes show who holds a node open.
ComPtr<IEnumMoniker> Search(HRESULT* status)
{
    RegisterDeviceClasses();
    ComPtr<ICreateDevEnum> devices;
    EXPECT_EQ(
        CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, devices.put_void()),
        S_OK);
    ComPtr<IEnumMoniker> monikers;
    *status = devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.put(), 0);
    return monikers;
}

// A failed read and a value that is not a string both give an empty text, so a property that does
// not exist compares equal to L"".
std::wstring ReadText(IMoniker* moniker, const wchar_t* name)
{
    ComPtr<IPropertyBag> bag;
    EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.put_void()), S_OK);
    VARIANT value;
    VariantInit(&value);
    std::wstring text;
    if (SUCCEEDED(bag->Read(name, &value, nullptr)) && value.vt == VT_BSTR)
        text = value.bstrVal;
    // The VARIANT owns the string, so it is cleared only after text has taken its copy.
    VariantClear(&value);
    return text;
}

std::vector<ComPtr<IMoniker>> All(IEnumMoniker* monikers)
{
    std::vector<ComPtr<IMoniker>> all;
    ComPtr<IMoniker> moniker;
    // One moniker is asked for at a time, so S_OK means exactly one arrived and S_FALSE means the
    // end. The enumerator is left at its end, which the listing test uses afterwards.
    while (monikers->Next(1, moniker.put(), nullptr) == S_OK)
        all.push_back(std::move(moniker));
    return all;
}
} // namespace

TEST(DeviceSearch, NoDeviceGivesSuccessAndNoEnumerator)
{
    FakeV4l2System system;
    // Starting from a failure code proves that S_FALSE was written by the search.
    HRESULT status = E_FAIL;
    EXPECT_FALSE(Search(&status));
    EXPECT_EQ(status, S_FALSE);
}

TEST(DeviceSearch, OnlyVideoCaptureNodesAreListedInDeviceOrderWithTheirCardNames)
{
    FakeV4l2System system;
    system.Add("/dev/video0", "Camera A");
    system.Add("/dev/video1", "Camera A", V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING); // its metadata node
    system.Add("/dev/video2", "Camera B");
    // A node that cannot be opened is passed over and does not make the whole search fail.
    system.Add("/dev/video3", "Locked Camera").SetOpenError(EACCES);
    system.Add("/dev/video4", "Output Only", V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING);

    HRESULT status = E_FAIL;
    ComPtr<IEnumMoniker> monikers = Search(&status);
    ASSERT_EQ(status, S_OK);
    ASSERT_TRUE(monikers);
    const auto all = All(monikers.get());
    // Of the five nodes only video0 and video2 are left: video1 and video4 lack the capture
    // capability and video3 refuses to open.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(ReadText(all[0].get(), L"FriendlyName"), L"Camera A");
    EXPECT_EQ(ReadText(all[0].get(), L"DevicePath"), L"/dev/video0");
    EXPECT_EQ(ReadText(all[1].get(), L"FriendlyName"), L"Camera B");
    EXPECT_EQ(ReadText(all[1].get(), L"DevicePath"), L"/dev/video2");
    EXPECT_EQ(ReadText(all[1].get(), L"NoSuchName"), L"");
    // The search itself keeps nothing open.
    EXPECT_EQ(system.OpenHandles(), 0);

    ComPtr<IMoniker> extra;
    // Any value but 0 serves here, so that the 0 below must come from Next.
    ULONG fetched = 7;
    EXPECT_EQ(monikers->Next(1, extra.put(), &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

TEST(DeviceSearch, ABoundFilterHoldsTheNodeOpenOnlyWhileInAGraph)
{
    FakeV4l2System system;
    FakeV4l2Device& camera = system.Add("/dev/video0", FakeV4l2System::MakeCamera("Camera A"));
    HRESULT status = E_FAIL;
    ComPtr<IEnumMoniker> monikers = Search(&status);
    auto all = All(monikers.get());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(camera.OpenHandles(), 0) << "the search left a node open";

    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(all[0]->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.put_void()), S_OK);
    ComPtr<IBaseFilter> second;
    ASSERT_EQ(all[0]->BindToObject(nullptr, nullptr, IID_IBaseFilter, second.put_void()), S_OK);
    // Each bind makes a filter of its own; the second one is kept for the failed join at the end.
    EXPECT_NE(filter.get(), second.get());
    EXPECT_EQ(camera.OpenHandles(), 0);
    auto* capture = static_cast<V4l2CaptureFilter*>(filter.get());
    EXPECT_EQ(capture->Node().path, "/dev/video0");
    EXPECT_EQ(capture->Node().card, "Camera A");

    // The graph's membership opens it; leaving lets it go.
    RegisterGraphClasses();
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.put_void()),
              S_OK);
    ASSERT_EQ(graph->AddFilter(filter.get(), L"Video Capture"), S_OK);
    EXPECT_EQ(camera.OpenHandles(), 1);
    // The pin is borrowed from the filter and holds no reference here.
    IPin* pin = capture->GetPin(0);
    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(pin->EnumMediaTypes(types.put()), S_OK);
    AM_MEDIA_TYPE* type = nullptr;
    ASSERT_EQ(types->Next(1, &type, nullptr), S_OK) << "the pin offers no format while in a graph";
    // Next allocated both the structure and its format block, and this frees both.
    DeleteMediaType(type);
    ASSERT_EQ(graph->RemoveFilter(filter.get()), S_OK);
    EXPECT_EQ(camera.OpenHandles(), 0);

    // A device that vanished after the search binds, but cannot join a graph.
    camera.SetOpenError(ENOENT);
    EXPECT_EQ(graph->AddFilter(second.get(), L"Video Capture"), HresultFromErrno(ENOENT));
    filter = nullptr;
    second = nullptr;
    graph = nullptr;
    EXPECT_EQ(camera.OpenHandles(), 0);
}

TEST(DeviceSearch, OtherCategoriesHoldNoDevice)
{
    FakeV4l2System system;
    system.Add("/dev/video0", "Camera A");
    RegisterDeviceClasses();
    ComPtr<ICreateDevEnum> devices;
    ASSERT_EQ(
        CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, devices.put_void()),
        S_OK);
    ComPtr<IEnumMoniker> monikers;
    // The enumerator's own class id stands in for a category without devices.
    EXPECT_EQ(devices->CreateClassEnumerator(CLSID_SystemDeviceEnum, monikers.put(), 0), S_FALSE);
    EXPECT_FALSE(monikers);
    // A missing out pointer is an error even though this category does hold a camera.
    EXPECT_EQ(devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, nullptr, 0), E_POINTER);
}

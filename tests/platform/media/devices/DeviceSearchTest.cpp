// Device search: the system device enumerator over fake V4L2 node lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/DeviceClasses.h"
#include "platform/media/devices/DeviceInterfaces.h"
#include "tests/fakes/FakeV4l2System.h"

namespace {
ComPtr<IEnumMoniker> Search(HRESULT* status)
{
    RegisterDeviceClasses();
    ComPtr<ICreateDevEnum> devices;
    EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               devices.put_void()),
              S_OK);
    ComPtr<IEnumMoniker> monikers;
    *status = devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.put(), 0);
    return monikers;
}

std::wstring ReadText(IMoniker* moniker, const wchar_t* name)
{
    ComPtr<IPropertyBag> bag;
    EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.put_void()), S_OK);
    VARIANT value;
    VariantInit(&value);
    std::wstring text;
    if (SUCCEEDED(bag->Read(name, &value, nullptr)) && value.vt == VT_BSTR)
        text = value.bstrVal;
    VariantClear(&value);
    return text;
}

std::vector<ComPtr<IMoniker>> All(IEnumMoniker* monikers)
{
    std::vector<ComPtr<IMoniker>> all;
    ComPtr<IMoniker> moniker;
    while (monikers->Next(1, moniker.put(), nullptr) == S_OK)
        all.push_back(std::move(moniker));
    return all;
}
} // namespace

TEST(DeviceSearch, NoDeviceGivesSuccessAndNoEnumerator)
{
    FakeV4l2System system;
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
    system.Add("/dev/video3", "Locked Camera").SetOpenError(EACCES);
    system.Add("/dev/video4", "Output Only", V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING);

    HRESULT status = E_FAIL;
    ComPtr<IEnumMoniker> monikers = Search(&status);
    ASSERT_EQ(status, S_OK);
    ASSERT_TRUE(monikers);
    const auto all = All(monikers.get());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(ReadText(all[0].get(), L"FriendlyName"), L"Camera A");
    EXPECT_EQ(ReadText(all[0].get(), L"DevicePath"), L"/dev/video0");
    EXPECT_EQ(ReadText(all[1].get(), L"FriendlyName"), L"Camera B");
    EXPECT_EQ(ReadText(all[1].get(), L"DevicePath"), L"/dev/video2");
    EXPECT_EQ(ReadText(all[1].get(), L"NoSuchName"), L"");
    // The search itself keeps nothing open.
    EXPECT_EQ(system.OpenHandles(), 0);

    ComPtr<IMoniker> extra;
    ULONG fetched = 7;
    EXPECT_EQ(monikers->Next(1, extra.put(), &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

TEST(DeviceSearch, BindingGivesAFilterThatOwnsTheNodeUntilReleased)
{
    FakeV4l2System system;
    FakeV4l2Device& camera = system.Add("/dev/video0", FakeV4l2System::MakeCamera("Camera A"));
    HRESULT status = E_FAIL;
    ComPtr<IEnumMoniker> monikers = Search(&status);
    auto all = All(monikers.get());
    ASSERT_EQ(all.size(), 1u);

    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(all[0]->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.put_void()), S_OK);
    EXPECT_EQ(camera.OpenHandles(), 1);
    ComPtr<IBaseFilter> second;
    ASSERT_EQ(all[0]->BindToObject(nullptr, nullptr, IID_IBaseFilter, second.put_void()), S_OK);
    EXPECT_NE(filter.get(), second.get());
    filter = nullptr;
    second = nullptr;
    EXPECT_EQ(camera.OpenHandles(), 0);

    // A device that vanished after the search cannot be bound.
    camera.SetOpenError(ENOENT);
    EXPECT_EQ(all[0]->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.put_void()), HresultFromErrno(ENOENT));
    EXPECT_FALSE(filter);
}

TEST(DeviceSearch, OtherCategoriesHoldNoDevice)
{
    FakeV4l2System system;
    system.Add("/dev/video0", "Camera A");
    RegisterDeviceClasses();
    ComPtr<ICreateDevEnum> devices;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               devices.put_void()),
              S_OK);
    ComPtr<IEnumMoniker> monikers;
    EXPECT_EQ(devices->CreateClassEnumerator(CLSID_SystemDeviceEnum, monikers.put(), 0), S_FALSE);
    EXPECT_FALSE(monikers);
    EXPECT_EQ(devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, nullptr, 0), E_POINTER);
}

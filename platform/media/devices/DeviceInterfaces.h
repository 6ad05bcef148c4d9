// Device search: the system device enumerator, monikers and their property bags.
#pragma once

#include "platform/media/graph/GraphInterfaces.h"

struct IBindCtx;
struct IErrorLog;

struct IPropertyBag : IUnknown {
    static constexpr IID kIid = MakeGuid("14D66DFD-DAFB-40CE-889A-DAD9D1F1C36E");
    using BaseInterface = IUnknown;
    // Reads a property into an initialised variant; E_INVALIDARG-like failure when absent.
    virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
    virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;
};

struct IMoniker : IUnknown {
    static constexpr IID kIid = MakeGuid("EFE57D67-BFAA-4E2A-A223-EE3D42FB1792");
    using BaseInterface = IUnknown;
    // Makes the object the moniker names (IBaseFilter: the device's capture filter).
    virtual HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID iid, void** object) = 0;
    // Gives the moniker's storage (IPropertyBag: "FriendlyName", "DevicePath").
    virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID iid, void** object) = 0;
};

struct IEnumMoniker : IUnknown {
    static constexpr IID kIid = MakeGuid("71B38C4F-980E-48F5-B046-E05DD90EB4EA");
    using BaseInterface = IUnknown;
    // Hands out up to count moniker references; S_FALSE when fewer were left.
    virtual HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMoniker** copy) = 0;
};

struct ICreateDevEnum : IUnknown {
    static constexpr IID kIid = MakeGuid("E1EEEE07-C96C-416E-9206-354854714513");
    using BaseInterface = IUnknown;
    // S_FALSE and no enumerator when the category holds no device.
    virtual HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** monikers, DWORD flags) = 0;
};

inline constexpr IID IID_IPropertyBag = IPropertyBag::kIid;
inline constexpr IID IID_ICreateDevEnum = ICreateDevEnum::kIid;
inline constexpr CLSID CLSID_SystemDeviceEnum = MakeGuid("17800261-3FB1-4CA7-88F9-6E4E6A70D65F");
inline constexpr CLSID CLSID_VideoInputDeviceCategory = MakeGuid("03D5F23A-B812-45C4-A070-6DC146854BD1");

// A stand-in system device enumerator: a scripted list of devices, each with its own faults.
#pragma once

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/com/ComObject.h"
#include "platform/media/com/Variant.h"
#include "platform/media/devices/DeviceInterfaces.h"
#include "tests/fakes/StandInFilterBase.h"

#include <memory>
#include <string>
#include <vector>

namespace fake_devices {
// The three statuses work independently, so a test can break the property bag, the name read or
// the filter binding of one device while its other steps and the other devices still succeed.
struct Device {
    std::wstring name;
    HRESULT bagStatus = S_OK;
    HRESULT readStatus = S_OK;
    HRESULT bindStatus = S_OK;
    // The filter binding hands out (one new reference per bind).
    ComPtr<StandInFilter> filter = MakeCom<StandInFilter>();
};

// Faults are tested in the order of the steps: createStatus, then classEnumStatus, then
// noEnumerator. An earlier failure hides the later ones. The fake objects refer to this script
// instead of copying it, so edits show up in objects already handed out.
struct Script {
    HRESULT createStatus = S_OK;    // of CoCreateInstance
    HRESULT classEnumStatus = S_OK; // of CreateClassEnumerator
    bool noEnumerator = false;      // success without an enumerator (no device)
    std::vector<Device> devices;
};

// Refers to the caller's Device, so the script's vector must not reallocate or shrink while a bag
// or moniker is in use.
class Bag final : public ComObject<IPropertyBag> {
public:
    explicit Bag(const Device& device) : m_device(device) {}
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override
    {
        if (FAILED(m_device.readStatus))
            return m_device.readStatus;
        if (std::wstring(name) != L"FriendlyName")
            return E_INVALIDARG;
        // The variant is written only once nothing can refuse the read; a failed read leaves it
        // untouched. The string is a fresh BSTR that the caller frees, usually with VariantClear.
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocString(m_device.name.c_str());
        return S_OK;
    }
    HRESULT Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

private:
    const Device& m_device;
};

class Moniker final : public ComObject<IMoniker> {
public:
    explicit Moniker(const Device& device) : m_device(device) {}
    HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID iid, void** object) override
    {
        *object = nullptr;
        if (FAILED(m_device.bindStatus))
            return m_device.bindStatus;
        // Every bind of one device reaches the same filter object, so a test can inspect through
        // Device::filter what the code under test did to it.
        return m_device.filter->QueryInterface(iid, object);
    }
    HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID iid, void** object) override
    {
        *object = nullptr;
        if (FAILED(m_device.bagStatus))
            return m_device.bagStatus;
        // The temporary pointer drops its own reference at the end of the statement, so the one
        // QueryInterface added keeps the bag alive.
        return MakeCom<Bag>(m_device)->QueryInterface(iid, object);
    }

private:
    const Device& m_device;
};

class MonikerEnum final : public ComObject<IEnumMoniker> {
public:
    explicit MonikerEnum(const Script& script) : m_script(script) {}
    HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) override
    {
        // With three devices and a count of 2, the first call yields two monikers and S_OK, the
        // second yields one and S_FALSE. Each detached pointer carries a reference the caller must
        // release.
        ULONG n = 0;
        while (n < count && m_next < m_script.devices.size())
            monikers[n++] = MakeCom<Moniker>(m_script.devices[m_next++]).detach();
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        m_next += count;
        return S_OK;
    }
    HRESULT Reset() override
    {
        m_next = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumMoniker**) override { return E_NOTIMPL; }

private:
    const Script& m_script;
    std::size_t m_next = 0;
};

class DevEnum final : public ComObject<ICreateDevEnum> {
public:
    explicit DevEnum(const Script& script) : m_script(script) {}
    HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** monikers, DWORD) override
    {
        *monikers = nullptr;
        if (FAILED(m_script.classEnumStatus))
            return m_script.classEnumStatus;
        // S_FALSE passes a SUCCEEDED check while the pointer stays null, so callers have to test
        // for S_OK or for the pointer.
        if (category != CLSID_VideoInputDeviceCategory || m_script.noEnumerator || m_script.devices.empty())
            return S_FALSE;
        *monikers = MakeCom<MonikerEnum>(m_script).detach();
        return S_OK;
    }

private:
    const Script& m_script;
};

// Puts the scripted enumerator in place of the system's while it lives. The script must
// outlive every search made meanwhile.
class ScopedDeviceSearch {
public:
    explicit ScopedDeviceSearch(const Script& script)
        : m_override(CLSID_SystemDeviceEnum, [&script](REFIID iid, void** object) -> HRESULT {
              *object = nullptr;
              // Read at each creation, not when the override is installed, so a test can change
              // the status between two searches.
              if (FAILED(script.createStatus))
                  return script.createStatus;
              return MakeCom<DevEnum>(script)->QueryInterface(iid, object);
          })
    {
    }

private:
    class_registry::ScopedOverride m_override;
};
} // namespace fake_devices

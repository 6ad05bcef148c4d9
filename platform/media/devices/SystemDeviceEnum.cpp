// Device search behind the system device enumerator.
#include "platform/media/devices/SystemDeviceEnum.h"

#include "platform/media/devices/DeviceMoniker.h"
#include "platform/media/devices/DeviceMonikerEnum.h"
#include "platform/media/devices/DeviceNodes.h"

// Searches during the call and wraps each node found in a moniker, so the enumerator is a snapshot
// that later device changes do not alter.
HRESULT SystemDeviceEnum::CreateClassEnumerator(REFCLSID category, IEnumMoniker** monikers, DWORD)
{
    if (!monikers)
        return E_POINTER;
    *monikers = nullptr;
    // S_FALSE passes SUCCEEDED, so callers must also test the enumerator for null.
    if (!(category == CLSID_VideoInputDeviceCategory))
        return S_FALSE;
    std::vector<ComPtr<IMoniker>> found;
    for (DeviceNode& node : DeviceNodes::Find())
        found.push_back(MakeCom<DeviceMoniker>(std::move(node)));
    if (found.empty())
        return S_FALSE;
    *monikers = MakeCom<DeviceMonikerEnum>(std::move(found)).detach();
    return S_OK;
}

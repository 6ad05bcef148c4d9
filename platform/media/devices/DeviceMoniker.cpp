// Binding a device moniker.
#include "platform/media/devices/DeviceMoniker.h"

#include "platform/media/devices/DevicePropertyBag.h"
#include "platform/media/devices/V4l2CaptureFilter.h"

// Each bind makes an object for m_node and asks it for the wanted interface. QueryInterface gives
// the caller a reference of its own before the local one is dropped; when the interface is
// refused, that drop lets the object go.
HRESULT DeviceMoniker::BindToObject(IBindCtx*, IMoniker*, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    ComPtr<V4l2CaptureFilter> filter;
    const HRESULT hr = V4l2CaptureFilter::Create(m_node, &filter);
    if (FAILED(hr))
        return hr;
    return filter->QueryInterface(iid, object);
}

HRESULT DeviceMoniker::BindToStorage(IBindCtx*, IMoniker*, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return MakeCom<DevicePropertyBag>(m_node)->QueryInterface(iid, object);
}

// The V4L2 capture filter: device ownership, pages and controls.
#include "platform/media/devices/V4l2CaptureFilter.h"

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/V4l2Controls.h"
#include "platform/media/devices/V4l2System.h"

HRESULT V4l2CaptureFilter::Create(const DeviceNode& node, ComPtr<V4l2CaptureFilter>* filter)
{
    if (!filter)
        return E_POINTER;
    int error = 0;
    std::unique_ptr<V4l2Device> device = v4l2_system::Current().Open(node.path, &error);
    if (!device)
        return HresultFromErrno(error ? error : ENODEV);
    *filter = ComPtr<V4l2CaptureFilter>::Adopt(new V4l2CaptureFilter(node, std::move(device)));
    return S_OK;
}

V4l2CaptureFilter::V4l2CaptureFilter(DeviceNode node, std::unique_ptr<V4l2Device> device)
    : CBaseFilter(L"V4L2 Capture", &m_csFilter, CLSID_V4l2CaptureFilter), m_node(std::move(node)),
      m_device(std::move(device))
{
    m_pin = std::make_unique<V4l2CapturePin>(this, &m_csFilter, *m_device, V4l2Formats::Enumerate(*m_device));
}

V4l2CaptureFilter::~V4l2CaptureFilter() = default;

HRESULT V4l2CaptureFilter::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == ISpecifyPropertyPages::kIid) {
        *object = static_cast<ISpecifyPropertyPages*>(this);
    } else if (iid == IDeviceControls::kIid) {
        *object = static_cast<IDeviceControls*>(this);
    } else {
        return CBaseFilter::QueryInterface(iid, object);
    }
    AddRef();
    return S_OK;
}

CBasePin* V4l2CaptureFilter::GetPin(int n) { return n == 0 ? m_pin.get() : nullptr; }

HRESULT V4l2CaptureFilter::GetPages(CAUUID* pages)
{
    if (!pages)
        return E_POINTER;
    pages->cElems = 0;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    pages->pElems[0] = CLSID_V4l2ControlPage;
    pages->cElems = 1;
    return S_OK;
}

HRESULT V4l2CaptureFilter::GetControls(std::vector<DeviceControlClass>* classes)
{
    if (!classes)
        return E_POINTER;
    *classes = V4l2Controls::Enumerate(*m_device);
    return S_OK;
}

HRESULT V4l2CaptureFilter::SetControl(std::uint32_t id, std::int64_t value)
{
    for (const DeviceControlClass& group : V4l2Controls::Enumerate(*m_device))
        for (const DeviceControl& control : group.controls)
            if (control.id == id)
                return V4l2Controls::Set(*m_device, control, value);
    return E_INVALIDARG;
}

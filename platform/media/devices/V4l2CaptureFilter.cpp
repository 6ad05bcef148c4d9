// The V4L2 capture filter: the node opened for a graph or the controls, pages and controls.
#include "platform/media/devices/V4l2CaptureFilter.h"

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/V4l2Controls.h"
#include "platform/media/devices/V4l2System.h"

namespace {
// The filter's controls while something shows them: the node stays open as long as this lives.
class V4l2DeviceControls final : public ComObject<IDeviceControls> {
public:
    // Takes over one use of the node: the caller has already had OpenDevice succeed, and the
    // destructor gives that use back.
    explicit V4l2DeviceControls(V4l2CaptureFilter* filter) : m_filter(filter) {}

    HRESULT GetControls(std::vector<DeviceControlClass>* classes) override
    {
        if (!classes)
            return E_POINTER;
        *classes = V4l2Controls::Enumerate(m_filter->Device());
        return S_OK;
    }

    // Enumerates the controls afresh on each call, so the id is looked up among what the device
    // reports now. An id found in no class gives E_INVALIDARG and nothing is sent to the device.
    HRESULT SetControl(std::uint32_t id, std::int64_t value) override
    {
        for (const DeviceControlClass& group : V4l2Controls::Enumerate(m_filter->Device()))
            for (const DeviceControl& control : group.controls)
                if (control.id == id)
                    return V4l2Controls::Set(m_filter->Device(), control, value);
        return E_INVALIDARG;
    }

private:
    // The body runs before m_filter is released, so the filter is still alive for CloseDevice.
    ~V4l2DeviceControls() override { m_filter->CloseDevice(); }

    ComPtr<V4l2CaptureFilter> m_filter;
};
} // namespace

HRESULT V4l2CaptureFilter::Create(const DeviceNode& node, ComPtr<V4l2CaptureFilter>* filter)
{
    if (!filter)
        return E_POINTER;
    *filter = ComPtr<V4l2CaptureFilter>::Adopt(new V4l2CaptureFilter(node));
    return S_OK;
}

V4l2CaptureFilter::V4l2CaptureFilter(DeviceNode node)
    : CBaseFilter(L"V4L2 Capture", &m_csFilter, CLSID_V4l2CaptureFilter), m_node(std::move(node)),
      m_pin(std::make_unique<V4l2CapturePin>(this, &m_csFilter))
{
}

V4l2CaptureFilter::~V4l2CaptureFilter()
{
    // The pin streams from the node: it goes first.
    m_pin.reset();
}

// A failed open leaves the count as it was, so only a successful call is paired with CloseDevice.
// An open that fails without an errno is reported as ENODEV.
HRESULT V4l2CaptureFilter::OpenDevice()
{
    MutexLock guard(m_deviceLock);
    if (m_deviceUsers == 0) {
        int error = 0;
        m_device = v4l2_system::Current().Open(m_node.path, &error);
        if (!m_device)
            return HresultFromErrno(error ? error : ENODEV);
    }
    ++m_deviceUsers;
    return S_OK;
}

void V4l2CaptureFilter::CloseDevice()
{
    MutexLock guard(m_deviceLock);
    // A call at count zero does nothing, so the count cannot go negative.
    if (m_deviceUsers > 0 && --m_deviceUsers == 0)
        m_device.reset();
}

bool V4l2CaptureFilter::DeviceOpen() const
{
    MutexLock guard(m_deviceLock);
    return m_device != nullptr;
}

HRESULT V4l2CaptureFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name)
{
    // Only a change between no graph and a graph opens or closes the node; a call that passes a
    // graph while already in one keeps the use it has.
    const bool joining = graph && !Graph();
    const bool leaving = !graph && Graph();
    if (joining) {
        const HRESULT hr = OpenDevice();
        if (FAILED(hr))
            return hr;
        m_pin->Attach(*m_device, V4l2Formats::Enumerate(*m_device));
    } else if (leaving) {
        // The pin borrows the device, so it stops streaming and drops its pointer before the node
        // can close.
        m_pin->Detach();
        CloseDevice();
    }
    return CBaseFilter::JoinFilterGraph(graph, name);
}

HRESULT V4l2CaptureFilter::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IDeviceControls::kIid) {
        *object = nullptr;
        // Each query takes a use of its own. With the filter in a graph the count goes from 1 to
        // 2; leaving the graph brings it to 1 and the node stays open until the controls object
        // goes.
        const HRESULT hr = OpenDevice();
        if (FAILED(hr))
            return hr;
        *object = static_cast<IDeviceControls*>(MakeCom<V4l2DeviceControls>(this).detach());
        return S_OK;
    }
    if (iid == ISpecifyPropertyPages::kIid) {
        *object = static_cast<ISpecifyPropertyPages*>(this);
        AddRef();
        return S_OK;
    }
    return CBaseFilter::QueryInterface(iid, object);
}

CBasePin* V4l2CaptureFilter::GetPin(int n) { return n == 0 ? m_pin.get() : nullptr; }

HRESULT V4l2CaptureFilter::GetPages(CAUUID* pages)
{
    if (!pages)
        return E_POINTER;
    // Zero until the array exists, so a failed allocation leaves an empty list.
    pages->cElems = 0;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    pages->pElems[0] = CLSID_V4l2ControlPage;
    pages->cElems = 1;
    return S_OK;
}

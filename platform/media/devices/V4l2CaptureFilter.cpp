// The V4L2 capture filter: opening its node for a graph or for its pages, the pages' controls
// and formats, and the camera's stored settings applied at each open.
#include "platform/media/devices/V4l2CaptureFilter.h"

#include <cstdio>
#include <string_view>

#include "platform/base/DebugOutput.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/CameraSettings.h"
#include "platform/media/devices/CaptureFormats.h"
#include "platform/media/devices/StoredControls.h"
#include "platform/media/devices/V4l2ControlWatch.h"
#include "platform/media/devices/V4l2Controls.h"
#include "platform/media/devices/V4l2System.h"

namespace {
// Hands back a pointer into classes, so the caller must keep that vector alive and unchanged while
// using the control. When two entries share an id, the first one found wins; an unknown id gives
// null.
const DeviceControl* FindControl(const std::vector<DeviceControlClass>& classes, std::uint32_t id)
{
    for (const DeviceControlClass& group : classes)
        for (const DeviceControl& control : group.controls)
            if (control.id == id)
                return &control;
    return nullptr;
}

// The filter's controls while something shows them: the node stays open as long as this lives.
class V4l2DeviceControls final : public ComObject<IDeviceControls> {
public:
    explicit V4l2DeviceControls(V4l2CaptureFilter* filter) : m_filter(filter) {}

    HRESULT GetControls(std::vector<DeviceControlClass>* classes) override
    {
        if (!classes)
            return E_POINTER;
        *classes = V4l2Controls::Enumerate(m_filter->Device());
        return S_OK;
    }

    // The controls are read afresh for each call, so the flags that Storable judges are those from
    // just before the set. The control must stay within classes because control points into it.
    HRESULT SetControl(std::uint32_t id, std::int64_t value) override
    {
        const std::vector<DeviceControlClass> classes = V4l2Controls::Enumerate(m_filter->Device());
        const DeviceControl* control = FindControl(classes, id);
        if (!control)
            return E_INVALIDARG;
        const HRESULT hr = V4l2Controls::Set(m_filter->Device(), *control, value);
        // Only a value the device accepted is remembered, and it is the value asked for that is
        // kept, under the camera's identity, for StoredControls::Apply to set again when the node
        // is next opened.
        if (SUCCEEDED(hr) && StoredControls::Storable(*control))
            StoredControls::Remember(m_filter->Node().identity, id, value);
        return hr;
    }

    HRESULT SetDefaults() override
    {
        StoredControls::SetDefaults(m_filter->Device());
        // Without this the next open would put the old remembered values back over the defaults.
        StoredControls::ForgetAll(m_filter->Node().identity);
        return S_OK;
    }

    // One watch exists at a time, covering the controls listed at the moment of the call. The old
    // watch ends before the new one is tried, so after a failure no watch is left running.
    HRESULT WatchChanges(std::function<void(const ControlChange& change)> changed) override
    {
        if (!changed)
            return E_POINTER;
        m_watch.reset();
        std::vector<std::uint32_t> ids;
        for (const DeviceControlClass& group : V4l2Controls::Enumerate(m_filter->Device()))
            for (const DeviceControl& control : group.controls)
                ids.push_back(control.id);
        int error = 0;
        m_watch = V4l2ControlWatch::Start(m_filter->Device(), ids, std::move(changed), &error);
        if (m_watch)
            return S_OK;
        // ENOTTY and EINVAL are taken to mean that the device has no control events, which the
        // caller sees as E_NOTIMPL; other errors keep their errno in the result.
        return error == ENOTTY || error == EINVAL ? E_NOTIMPL : HresultFromErrno(error);
    }

    HRESULT StopWatching() override
    {
        m_watch.reset();
        return S_OK;
    }

private:
    // Gives back the use of the node that QueryInterface took before making this object. Members
    // are destroyed after this body, so m_filter still refers to the filter when CloseDevice is
    // called.
    ~V4l2DeviceControls() override
    {
        m_watch.reset(); // it reads the node, which may close below
        m_filter->CloseDevice();
    }

    ComPtr<V4l2CaptureFilter> m_filter;
    std::unique_ptr<V4l2ControlWatch> m_watch;
};

// The formats of the filter's device and the camera's choice, while the Capture Format page
// shows them: the node stays open as long as this lives.
class V4l2CaptureFormats final : public ComObject<ICaptureFormats> {
public:
    explicit V4l2CaptureFormats(V4l2CaptureFilter* filter) : m_filter(filter) {}

    HRESULT GetPixelFormats(std::vector<CapturePixelFormat>* formats) override
    {
        if (!formats)
            return E_POINTER;
        *formats = V4l2Formats::PixelFormats(m_filter->Device());
        return S_OK;
    }

    HRESULT GetFrameSizes(std::uint32_t fourcc, CaptureFrameSizes* sizes) override
    {
        if (!sizes)
            return E_POINTER;
        *sizes = V4l2Formats::FrameSizes(m_filter->Device(), fourcc);
        return S_OK;
    }

    HRESULT GetFrameIntervals(std::uint32_t fourcc, std::uint32_t width, std::uint32_t height,
                              std::vector<CaptureInterval>* intervals) override
    {
        if (!intervals)
            return E_POINTER;
        *intervals = V4l2Formats::FrameIntervals(m_filter->Device(), fourcc, width, height);
        return S_OK;
    }

    // S_FALSE tells a default choice from a stored one: it is returned when no choice can be read
    // from the stored text.
    HRESULT GetChoice(CaptureFormatChoice* choice) override
    {
        if (!choice)
            return E_POINTER;
        const auto stored = CaptureFormatChoice::FromText(
            camera_settings::Current().Read(m_filter->Node().identity, camera_settings::kFormatKey));
        *choice = stored.value_or(CaptureFormatChoice{});
        return stored ? S_OK : S_FALSE;
    }

    // Writes the setting only. The filter reads it in ChosenFormat when it joins a graph, so a pin
    // already attached keeps its present format list. A choice the open device does not offer is
    // turned down and the earlier setting stays.
    HRESULT StoreChoice(const CaptureFormatChoice& choice) override
    {
        if (m_filter->Node().identity.empty())
            return E_UNEXPECTED;
        if (!V4l2Formats::FormatOf(m_filter->Device(), choice))
            return E_INVALIDARG;
        camera_settings::Current().Write(m_filter->Node().identity, camera_settings::kFormatKey, choice.ToText());
        return S_OK;
    }

    // While the pin is unconnected the choice is cleared and S_FALSE returned. The interval is
    // time per frame, so 1/30 means 30 frames a second; it is 0/0 when the driver did not report
    // one at connection.
    HRESULT GetFormatInUse(CaptureFormatChoice* choice) override
    {
        if (!choice)
            return E_POINTER;
        *choice = {};
        v4l2_pix_format pix{};
        v4l2_fract interval{};
        if (!m_filter->FormatInUse(&pix, &interval))
            return S_FALSE;
        *choice = {pix.pixelformat, pix.width, pix.height, {interval.numerator, interval.denominator}};
        return S_OK;
    }

private:
    // Matches the OpenDevice made in QueryInterface for this object.
    ~V4l2CaptureFormats() override { m_filter->CloseDevice(); }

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

// The pin is given the same lock as the filter base, so the state of both is guarded by one
// critical section.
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

// A failed open leaves the count at 0, so the caller must not call CloseDevice for it. Stored
// controls are applied only when the count leaves 0: with a graph (1) and a controls page (2), the
// second call just counts, and the node closes after both have gone.
HRESULT V4l2CaptureFilter::OpenDevice()
{
    MutexLock guard(m_deviceLock);
    if (m_deviceUsers == 0) {
        int error = 0;
        m_device = v4l2_system::Current().Open(m_node.path, &error);
        if (!m_device) {
            m_openError = error ? error : ENODEV;
            return HresultFromErrno(m_openError);
        }
        // The driver forgets what was set when its node closed, or when it was reloaded.
        StoredControls::Apply(*m_device, m_node.identity);
    }
    ++m_deviceUsers;
    return S_OK;
}

void V4l2CaptureFilter::CloseDevice()
{
    MutexLock guard(m_deviceLock);
    // A call with no users left is ignored, so the count cannot go below zero.
    if (m_deviceUsers > 0 && --m_deviceUsers == 0)
        m_device.reset();
}

int V4l2CaptureFilter::LastDeviceError() const
{
    // A failure to open comes before whatever the pin reports, since the pin's error is only asked
    // for when the last open error is 0.
    const int open = m_openError.load();
    return open ? open : m_pin->LastDeviceError();
}

// Needs the node open, as it checks the stored text against the device's formats. No stored text
// is the ordinary case and passes silently; text that cannot be read or matches no format gets the
// debug line.
std::optional<V4l2Format> V4l2CaptureFilter::ChosenFormat()
{
    const std::string text = camera_settings::Current().Read(m_node.identity, camera_settings::kFormatKey);
    if (text.empty())
        return std::nullopt;
    const auto choice = CaptureFormatChoice::FromText(text);
    std::optional<V4l2Format> format = choice ? V4l2Formats::FormatOf(*m_device, *choice) : std::nullopt;
    if (!format) {
        char line[160];
        // The stored text is cut at 40 characters; with the 74 fixed ones the line is at most 114
        // long and fits the buffer.
        std::snprintf(line, sizeof line,
                      "The camera's chosen format %.40s is not offered by the driver; another is used\n", text.c_str());
        OutputDebugString(std::string_view(line));
    }
    return format;
}

HRESULT V4l2CaptureFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name)
{
    // Compared with the graph held so far, before the base class records the new one. With a graph
    // already set, a further non-null one is neither joining nor leaving, and the device is left
    // alone.
    const bool joining = graph && !Graph();
    const bool leaving = !graph && Graph();
    if (joining) {
        m_openError = 0;
        const HRESULT hr = OpenDevice();
        if (FAILED(hr))
            return hr;
        // The pin keeps a pointer to the device, which the use counted by OpenDevice keeps valid
        // until Detach.
        m_pin->Attach(*m_device, V4l2Formats::Enumerate(*m_device), ChosenFormat());
    } else if (leaving) {
        // Detach joins the streaming thread and releases the buffers through the node, so it must
        // come before CloseDevice, which may destroy the device.
        m_pin->Detach();
        CloseDevice();
    }
    return CBaseFilter::JoinFilterGraph(graph, name);
}

HRESULT V4l2CaptureFilter::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IDeviceControls::kIid || iid == ICaptureFormats::kIid) {
        *object = nullptr;
        // The node is opened before the object is made because the object's destructor closes it
        // again. On failure no object exists and the count is unchanged. Each request makes a
        // separate object with its own use of the node, and detach passes its reference to the
        // caller.
        const HRESULT hr = OpenDevice();
        if (FAILED(hr))
            return hr;
        if (iid == IDeviceControls::kIid)
            *object = static_cast<IDeviceControls*>(MakeCom<V4l2DeviceControls>(this).detach());
        else
            *object = static_cast<ICaptureFormats*>(MakeCom<V4l2CaptureFormats>(this).detach());
        return S_OK;
    }
    if (iid == ISpecifyPropertyPages::kIid) {
        *object = static_cast<ISpecifyPropertyPages*>(this);
        AddRef();
        return S_OK;
    }
    if (iid == ISourceStatistics::kIid) {
        *object = static_cast<ISourceStatistics*>(this);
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
    // The count stays 0 until both entries are filled, so a failed allocation leaves the caller an
    // empty list.
    pages->cElems = 0;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(2 * sizeof(GUID)));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    pages->pElems[0] = CLSID_V4l2ControlPage;
    pages->pElems[1] = CLSID_V4l2FormatPage;
    pages->cElems = 2;
    return S_OK;
}

HRESULT V4l2CaptureFilter::GetStatistics(SourceStatistics* statistics)
{
    if (!statistics)
        return E_POINTER;
    *statistics = {};
    statistics->kind = SourceKind::Camera;
    // The pin resets both counters when streaming starts, so the totals of a stopped stream stay
    // readable until the next start. Drops come from gaps in the driver's frame numbers: 7
    // followed by 10 counts two.
    statistics->framesDelivered = m_pin->FramesDelivered();
    statistics->framesDroppedByDriver = m_pin->FramesDroppedByDriver();
    return S_OK;
}

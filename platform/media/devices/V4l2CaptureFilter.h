// The capture filter of one V4L2 device: one output pin, property pages, and the device's controls.
#pragma once

#include <memory>

#include "platform/media/devices/DeviceControls.h"
#include "platform/media/devices/DeviceNodes.h"
#include "platform/media/devices/V4l2CapturePin.h"
#include "platform/media/devices/V4l2Device.h"
#include "platform/media/graph/BaseFilter.h"

inline constexpr CLSID CLSID_V4l2CaptureFilter = MakeGuid("3C7A5E21-94B0-4D6F-8E13-A2C9F0B6D455");
// The property page that shows a device's controls.
inline constexpr CLSID CLSID_V4l2ControlPage = MakeGuid("3C7A5E22-94B0-4D6F-8E13-A2C9F0B6D455");

// Holds the filter's state lock so that it is made before and goes after the filter base.
struct V4l2CaptureFilterLock {
    CCritSec m_csFilter;
};

class V4l2CaptureFilter final : private V4l2CaptureFilterLock,
                                public CBaseFilter,
                                public ISpecifyPropertyPages,
                                public IDeviceControls {
public:
    // Opens the node and reads its formats; hands out the new filter (count 1) in *filter.
    // The open's errno as a failure when the node cannot be opened.
    static HRESULT Create(const DeviceNode& node, ComPtr<V4l2CaptureFilter>* filter);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;

    // One page, CLSID_V4l2ControlPage, in a CoTaskMemAlloc'd array the caller frees.
    HRESULT GetPages(CAUUID* pages) override;

    HRESULT GetControls(std::vector<DeviceControlClass>* classes) override;
    HRESULT SetControl(std::uint32_t id, std::int64_t value) override;

    const DeviceNode& Node() const { return m_node; }

private:
    V4l2CaptureFilter(DeviceNode node, std::unique_ptr<V4l2Device> device);
    ~V4l2CaptureFilter() override;

    DeviceNode m_node;
    std::unique_ptr<V4l2Device> m_device;
    std::unique_ptr<V4l2CapturePin> m_pin;
};

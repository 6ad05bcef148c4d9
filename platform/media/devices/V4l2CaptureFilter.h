// The capture filter of one V4L2 device: one output pin, property pages, and the device's controls.
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "platform/base/Mutex.h"
#include "platform/media/devices/DeviceControls.h"
#include "platform/media/devices/DeviceNodes.h"
#include "platform/media/devices/V4l2CapturePin.h"
#include "platform/media/devices/V4l2Device.h"
#include "platform/media/graph/BaseFilter.h"
#include "platform/media/graph/SourceStatistics.h"

inline constexpr CLSID CLSID_V4l2CaptureFilter = MakeGuid("3C7A5E21-94B0-4D6F-8E13-A2C9F0B6D455");
// The property page that shows a device's controls.
inline constexpr CLSID CLSID_V4l2ControlPage = MakeGuid("3C7A5E22-94B0-4D6F-8E13-A2C9F0B6D455");
// The property page of the capture pin's format: pixel format, frame size and rate.
inline constexpr CLSID CLSID_V4l2FormatPage = MakeGuid("3C7A5E23-94B0-4D6F-8E13-A2C9F0B6D455");

// Holds the filter's state lock so that it is made before and goes after the filter base.
struct V4l2CaptureFilterLock {
    CCritSec m_csFilter;
};

// The filter keeps its device's identity (path, card, bus) for its whole life but holds the node
// open only while it is in a graph or its controls are in use: a node held open keeps some
// drivers powered and stops a driver from being unloaded.
class V4l2CaptureFilter final : private V4l2CaptureFilterLock,
                                public CBaseFilter,
                                public ISpecifyPropertyPages,
                                public ISourceStatistics {
public:
    // Hands out a new filter (count 1) for the node in *filter; opens nothing.
    static HRESULT Create(const DeviceNode& node, ComPtr<V4l2CaptureFilter>* filter);

    // IDeviceControls and ICaptureFormats come as objects of their own that hold the node open
    // until their last reference goes (a property page keeps one while it is shown); the open's
    // errno as a failure when the node cannot be opened.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }

    // Joining a graph opens the node and gives the pin its formats, the one chosen for the camera
    // first (the open's errno as a failure); leaving it lets the node go.
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;

    // The controls page and the Capture Format page, in a CoTaskMemAlloc'd array the caller frees.
    HRESULT GetPages(CAUUID* pages) override;

    // Kind Camera: frames delivered and those the driver dropped, since the stream started.
    HRESULT GetStatistics(SourceStatistics* statistics) override;

    const DeviceNode& Node() const { return m_node; }
    // The errno with which the device last refused to open, take a format or stream (EBUSY,
    // ENOSPC, ...), since the filter last joined a graph; 0 when none.
    int LastDeviceError() const;
    // The format the pin streams in; false while unconnected.
    bool FormatInUse(v4l2_pix_format* pix, v4l2_fract* interval) const { return m_pin->FormatInUse(pix, interval); }

    // Counted use of the open node: the first opens it and sets the control values stored for
    // the camera, the last closes it.
    HRESULT OpenDevice() EXCLUDES(m_deviceLock);
    void CloseDevice() EXCLUDES(m_deviceLock);
    // The open node; only valid between OpenDevice and CloseDevice.
    V4l2Device& Device() { return *m_device; }

private:
    explicit V4l2CaptureFilter(DeviceNode node);
    ~V4l2CaptureFilter() override;
    // The format stored for the camera, as the pin offers it; nullopt (with one debug line when
    // one was stored) when the open device does not list it.
    std::optional<V4l2Format> ChosenFormat();

    DeviceNode m_node;
    mutable Mutex m_deviceLock;
    int m_deviceUsers GUARDED_BY(m_deviceLock) = 0;
    std::atomic<int> m_openError{0};
    std::unique_ptr<V4l2Device> m_device;
    std::unique_ptr<V4l2CapturePin> m_pin;
};

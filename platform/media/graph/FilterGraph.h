// CFilterGraph: the filter graph manager: membership, connection, intelligent Render, state and events.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/media/com/ComObject.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/CritSec.h"
#include "platform/media/graph/GraphEventQueue.h"
#include "platform/media/graph/GraphInterfaces.h"

// The graph keeps a reference to every filter in it and one reference clock, set on each.
// State changes go downstream first (renderers before sources) so that no filter is fed by an
// upstream one that already runs; Stop returns after every source has joined its thread.
// Render connects an output pin onward: to free input pins of filters already in the graph,
// then through registered converters (ConverterRegistry.h), and only when nothing in the graph
// takes the stream, to a new CLSID_VideoRenderer; each filter reached has its outputs rendered
// in turn, and a path that fails is undone. EC_COMPLETE is queued once every renderer (a filter
// with inputs and no outputs) has reported it; other events pass through as they come.
// Releasing the graph stops it, disconnects every pin and releases every filter.
// Graph-building and state calls belong to one thread; Notify may come from any.
class CFilterGraph final : public ComObject<IGraphBuilder, IMediaControl, IMediaEventEx, IMediaEventSink> {
public:
    CFilterGraph();

    // IFilterGraph / IGraphBuilder
    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
    HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override;
    HRESULT Disconnect(IPin* pin) override;
    HRESULT SetDefaultSyncSource() override;
    HRESULT Connect(IPin* output, IPin* input) override;
    HRESULT Render(IPin* output) override;

    // IMediaControl
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG msTimeout, OAFilterState* state) override;
    HRESULT StopWhenReady() override;

    // IMediaEventEx
    HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) override;
    HRESULT WaitForCompletion(LONG msTimeout, LONG* code) override;
    HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override;
    HRESULT SetNotifyCallback(EventNotifyFn notify, void* context) override;

    // IMediaEventSink: from filters, on any thread.
    HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override;

private:
    ~CFilterGraph() override;

    struct Entry {
        ComPtr<IBaseFilter> filter;
        std::wstring name;
    };
    // A step Render took, so that a path that fails can be undone.
    struct Step {
        ComPtr<IPin> output;        // a connection made from this output pin, or
        ComPtr<IBaseFilter> filter; // a filter added
    };

    IFilterGraph* Self() { return static_cast<IGraphBuilder*>(this); }
    bool Contains(IBaseFilter* filter) const REQUIRES(m_lock);
    std::wstring UniqueName(LPCWSTR wanted) const REQUIRES(m_lock);
    // The filters in the order state changes take: each after every filter it feeds.
    std::vector<ComPtr<IBaseFilter>> DownstreamFirst() REQUIRES(m_lock);
    HRESULT ChangeState(FILTER_STATE target) REQUIRES(m_lock);
    int CountRenderers() REQUIRES(m_lock);

    // Whether output may be connected to input now: the graph stopped, the pins' directions
    // right. The caller holds the graph's lock.
    HRESULT CanConnect(IPin* output, IPin* input) const REQUIRES(m_lock);
    HRESULT RenderFrom(IPin* output, bool allowDefault, int depth, std::vector<CLSID>& chain) REQUIRES(m_lock);
    HRESULT RenderOutputs(IBaseFilter* filter, bool allowDefault, int depth, std::vector<CLSID>& chain)
        REQUIRES(m_lock);
    HRESULT ConnectThrough(IPin* output, IPin* input, int depth, std::vector<CLSID>& chain) REQUIRES(m_lock);
    // Puts a registered converter not yet on the chain behind output, while the chain is short
    // enough: the first whose input takes the stream and whose onward path succeeds stays (true);
    // each other one tried is undone.
    bool ThroughConverter(IPin* output, int depth, std::vector<CLSID>& chain,
                          const std::function<bool(IBaseFilter* converter)>& onward) REQUIRES(m_lock);
    // Adds a new filter of the class to the graph, recorded as a step; null when it cannot be made.
    ComPtr<IBaseFilter> AddNewFilter(REFCLSID clsid, LPCWSTR name) REQUIRES(m_lock);
    HRESULT ConnectRecorded(IPin* output, IPin* input) REQUIRES(m_lock);
    void Undo(std::size_t mark) REQUIRES(m_lock);
    void DisconnectAll(IBaseFilter* filter) REQUIRES(m_lock);

    CCritSec m_lock;
    std::vector<Entry> m_filters GUARDED_BY(m_lock);
    std::vector<Step> m_steps GUARDED_BY(m_lock);
    ComPtr<IReferenceClock> m_clock GUARDED_BY(m_lock);
    FILTER_STATE m_state GUARDED_BY(m_lock) = State_Stopped;
    CGraphEventQueue m_events;
    std::atomic<int> m_renderers{0};
    std::atomic<int> m_completed{0};
};

// A stand-in filter graph: records what is added, removed, rendered, run and stopped, in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/media/com/ComObject.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/GraphInterfaces.h"

class StandInGraph final : public ComObject<IGraphBuilder, IMediaControl, IMediaEventEx> {
public:
    struct Entry {
        ComPtr<IBaseFilter> filter;
        std::wstring name;
    };

    std::vector<Entry> filters;     // what the graph holds now
    std::vector<std::string> calls; // "AddFilter <name>", "RemoveFilter <name>", "Render", "Run", ...
    HRESULT addFilterStatus = S_OK; // for every filter, or only for the one named below
    std::wstring failAddFilterNamed;
    HRESULT removeFilterStatus = S_OK;
    HRESULT runStatus = S_OK;
    bool givesMediaControl = true;
    bool givesMediaEvent = true;
    // What Render does with the output pin; by default it succeeds without connecting anything.
    std::function<HRESULT(IPin*)> render;
    // What Run does; by default it returns runStatus.
    std::function<HRESULT()> run;

    // The name a filter was added under, or empty.
    std::wstring NameOf(IBaseFilter* filter) const;
    bool Holds(IBaseFilter* filter) const { return !NameOf(filter).empty(); }

    HRESULT QueryInterface(REFIID iid, void** object) override;

    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
    HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override;
    HRESULT Disconnect(IPin* pin) override;
    HRESULT SetDefaultSyncSource() override { return S_OK; }
    HRESULT Connect(IPin* output, IPin* input) override;
    HRESULT Render(IPin* output) override;

    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG msTimeout, OAFilterState* state) override;
    HRESULT StopWhenReady() override;

    HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) override;
    HRESULT WaitForCompletion(LONG msTimeout, LONG* code) override;
    HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }
    HRESULT SetNotifyCallback(EventNotifyFn, void*) override { return S_OK; }

private:
    // Filters leave the graph with it, as they do from a real one.
    ~StandInGraph() override;

    OAFilterState m_state = State_Stopped;
};

// A stand-in filter graph that records what is done to it.
#include "tests/fakes/StandInGraph.h"

#include <QString>

namespace {
// Keeps a list of filters and a log of calls, and answers with the statuses or callbacks a test
// has set. Adding and removing a filter edits the list and tells the filter which graph it belongs
// to, while connecting goes straight to the output pin and is not logged. Calls that are logged
// are logged before any check, so refused ones appear too. Running, pausing and stopping only
// change the state that GetState reports.
std::string Narrow(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }
} // namespace

StandInGraph::~StandInGraph()
{
    // Runs before the list releases its references, so each filter is still alive when told.
    for (Entry& entry : filters)
        entry.filter->JoinFilterGraph(nullptr, nullptr);
}

std::wstring StandInGraph::NameOf(IBaseFilter* filter) const
{
    for (const Entry& entry : filters)
        if (entry.filter.get() == filter)
            return entry.name;
    return {};
}

HRESULT StandInGraph::QueryInterface(REFIID iid, void** object)
{
    // One flag covers both event interfaces, and a refusal nulls the result as COM requires.
    if ((iid == IMediaControl::kIid && !givesMediaControl) ||
        ((iid == IMediaEventEx::kIid || iid == IMediaEvent::kIid) && !givesMediaEvent)) {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    return QueryListed(iid, object);
}

HRESULT StandInGraph::AddFilter(IBaseFilter* filter, LPCWSTR name)
{
    const std::wstring text = name ? name : L"";
    calls.push_back("AddFilter " + Narrow(text));
    if (!filter)
        return E_POINTER;
    // With a failing status and the name "A" set, only adding "A" fails; with no name set, each
    // add does. A refused filter is neither listed nor joined.
    if (FAILED(addFilterStatus) && (failAddFilterNamed.empty() || failAddFilterNamed == text))
        return addFilterStatus;
    filters.push_back(Entry{ComPtr<IBaseFilter>(filter), text});
    filter->JoinFilterGraph(this, name);
    return S_OK;
}

HRESULT StandInGraph::RemoveFilter(IBaseFilter* filter)
{
    // The name is looked up now because the entry is gone after the erase.
    calls.push_back("RemoveFilter " + Narrow(NameOf(filter)));
    if (FAILED(removeFilterStatus))
        return removeFilterStatus;
    for (auto it = filters.begin(); it != filters.end(); ++it) {
        if (it->filter.get() == filter) {
            // Told before the erase, which may drop the last reference to the filter.
            filter->JoinFilterGraph(nullptr, nullptr);
            filters.erase(it);
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

HRESULT StandInGraph::FindFilterByName(LPCWSTR name, IBaseFilter** filter)
{
    if (!filter || !name)
        return E_POINTER;
    *filter = nullptr;
    for (const Entry& entry : filters) {
        // Detaching a fresh ComPtr hands the caller a reference of its own to release.
        if (entry.name == name) {
            *filter = ComPtr<IBaseFilter>(entry.filter).detach();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT StandInGraph::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type)
{
    if (!output || !input)
        return E_POINTER;
    return output->Connect(input, type);
}

HRESULT StandInGraph::Disconnect(IPin* pin) { return pin ? pin->Disconnect() : E_POINTER; }

HRESULT StandInGraph::Connect(IPin* output, IPin* input) { return ConnectDirect(output, input, nullptr); }

HRESULT StandInGraph::Render(IPin* output)
{
    calls.push_back("Render");
    return render ? render(output) : S_OK;
}

HRESULT StandInGraph::Run()
{
    calls.push_back("Run");
    // A run callback takes precedence over runStatus. A failure leaves the state as it was.
    const HRESULT status = run ? run() : runStatus;
    if (SUCCEEDED(status))
        m_state = State_Running;
    return status;
}

HRESULT StandInGraph::Pause()
{
    calls.push_back("Pause");
    m_state = State_Paused;
    return S_OK;
}

HRESULT StandInGraph::Stop()
{
    calls.push_back("Stop");
    m_state = State_Stopped;
    return S_OK;
}

HRESULT StandInGraph::GetState(LONG, OAFilterState* state)
{
    if (!state)
        return E_POINTER;
    *state = m_state;
    return S_OK;
}

HRESULT StandInGraph::StopWhenReady()
{
    calls.push_back("StopWhenReady");
    m_state = State_Stopped;
    return S_OK;
}

// No events are ever queued, so waiting ends at once with the code for an expired timeout.
HRESULT StandInGraph::GetEvent(LONG*, LONG_PTR*, LONG_PTR*, LONG) { return E_ABORT; }

HRESULT StandInGraph::WaitForCompletion(LONG, LONG*) { return E_ABORT; }

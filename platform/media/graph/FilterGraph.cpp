// CFilterGraph: the filter graph manager: membership, connection, intelligent Render, state and events.
#include "platform/media/graph/FilterGraph.h"

#include <algorithm>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/graph/ConverterRegistry.h"
#include "platform/media/graph/SystemClock.h"

namespace {
// Converters in a row that Render or Connect may insert on one path.
constexpr int kMaxConverterChain = 3;

// Takes a snapshot in which each pin is held by a reference, so callers may connect, disconnect or
// remove filters while they walk it. A filter that cannot enumerate its pins looks like one that
// has none.
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter)
{
    std::vector<ComPtr<IPin>> pins;
    ComPtr<IEnumPins> e;
    if (FAILED(filter->EnumPins(e.put())) || !e)
        return pins;
    for (;;) {
        ComPtr<IPin> pin;
        ULONG fetched = 0;
        if (e->Next(1, pin.put(), &fetched) != S_OK || fetched != 1)
            break;
        pins.push_back(std::move(pin));
    }
    return pins;
}

// A pin that fails the query without writing a direction counts as an input, the value set
// beforehand, and so is not taken for an output.
PIN_DIRECTION DirectionOf(IPin* pin)
{
    PIN_DIRECTION dir = PINDIR_INPUT;
    pin->QueryDirection(&dir);
    return dir;
}

// Null for an unconnected pin, which is how the searches below tell a free pin from a used one.
ComPtr<IPin> PeerOf(IPin* pin)
{
    ComPtr<IPin> peer;
    pin->ConnectedTo(peer.put());
    return peer;
}

ComPtr<IBaseFilter> OwnerOf(IPin* pin)
{
    PIN_INFO info{};
    if (FAILED(pin->QueryPinInfo(&info)))
        return nullptr;
    // Adopt takes over the reference QueryPinInfo handed out; counting it again would leave one
    // that nobody releases.
    return ComPtr<IBaseFilter>::Adopt(info.pFilter);
}
} // namespace

CFilterGraph::CFilterGraph() : m_clock(MakeCom<CSystemClock>()) {}

CFilterGraph::~CFilterGraph()
{
    // Streaming ends before the pins come apart, so no source is still delivering into a
    // connection that is being broken.
    Stop();
    // Connected pins hold their peers (and so the peers' filters): break every link first.
    for (Entry& e : m_filters)
        DisconnectAll(e.filter.get());
    // A filter may outlive the graph if someone else holds it, and it has no counted reference to
    // the graph, so it must be told to drop the pointer.
    for (Entry& e : m_filters)
        e.filter->JoinFilterGraph(nullptr, nullptr);
    m_filters.clear();
}

bool CFilterGraph::Contains(IBaseFilter* filter) const
{
    return std::any_of(m_filters.begin(), m_filters.end(),
                       [filter](const Entry& e) { return e.filter.get() == filter; });
}

// Cuts the wanted name to 120 characters (MAX_FILTER_NAME - 8) so that a suffix and the terminator
// still fit in FILTER_INFO::achName. A null or empty name becomes "Filter". With "Converter"
// taken, the next ones are "Converter 0001", then "Converter 0002".
std::wstring CFilterGraph::UniqueName(LPCWSTR wanted) const
{
    std::wstring base = (wanted && *wanted) ? std::wstring(wanted).substr(0, MAX_FILTER_NAME - 8) : L"Filter";
    auto taken = [this](const std::wstring& name) REQUIRES(m_lock) {
        return std::any_of(m_filters.begin(), m_filters.end(), [&name](const Entry& e) { return e.name == name; });
    };
    if (!taken(base))
        return base;
    for (int n = 1;; ++n) {
        wchar_t suffix[16];
        std::swprintf(suffix, 16, L" %04d", n);
        std::wstring candidate = base + suffix;
        if (!taken(candidate))
            return candidate;
    }
}

HRESULT CFilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR name)
{
    if (!filter)
        return E_POINTER;
    CAutoLock lock(&m_lock);
    if (Contains(filter))
        return E_INVALIDARG;
    std::wstring unique = UniqueName(name);
    // The name is settled first because the filter is told it here. The entry is stored only once
    // the filter has agreed to join, so a refusal leaves the list as it was.
    HRESULT hr = filter->JoinFilterGraph(Self(), unique.c_str());
    if (FAILED(hr))
        return hr;
    filter->SetSyncSource(m_clock.get());
    m_filters.push_back({ComPtr<IBaseFilter>(filter), std::move(unique)});
    return S_OK;
}

// Both ends are told, since each pin keeps its own side of the connection. The peer is looked up
// and held first, as it can no longer be reached through the pin afterwards.
void CFilterGraph::DisconnectAll(IBaseFilter* filter)
{
    for (const ComPtr<IPin>& pin : PinsOf(filter)) {
        if (ComPtr<IPin> peer = PeerOf(pin.get())) {
            peer->Disconnect();
            pin->Disconnect();
        }
    }
}

HRESULT CFilterGraph::RemoveFilter(IBaseFilter* filter)
{
    if (!filter)
        return E_POINTER;
    CAutoLock lock(&m_lock);
    auto it = std::find_if(m_filters.begin(), m_filters.end(),
                           [filter](const Entry& e) { return e.filter.get() == filter; });
    if (it == m_filters.end())
        return VFW_E_NOT_FOUND;
    // Keeps the filter alive past the erase below, which drops the graph's own reference.
    const ComPtr<IBaseFilter> held = it->filter;
    // Only the leaving filter is stopped, and before its pins are disconnected; the graph's state
    // and the other filters stay as they are.
    if (m_state != State_Stopped)
        held->Stop();
    DisconnectAll(held.get());
    held->JoinFilterGraph(nullptr, nullptr);
    held->SetSyncSource(nullptr);
    m_filters.erase(it);
    return S_OK;
}

HRESULT CFilterGraph::FindFilterByName(LPCWSTR name, IBaseFilter** filter)
{
    if (!name || !filter)
        return E_POINTER;
    *filter = nullptr;
    CAutoLock lock(&m_lock);
    for (const Entry& e : m_filters) {
        // Exact comparison with the name the graph gave, which may be shortened or numbered and so
        // differ from the one passed to AddFilter.
        if (e.name == name) {
            *filter = ComPtr<IBaseFilter>(e.filter).detach();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT CFilterGraph::CanConnect(IPin* output, IPin* input) const
{
    if (m_state != State_Stopped)
        return VFW_E_NOT_STOPPED;
    if (DirectionOf(output) != PINDIR_OUTPUT || DirectionOf(input) != PINDIR_INPUT)
        return VFW_E_INVALID_DIRECTION;
    return S_OK;
}

HRESULT CFilterGraph::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type)
{
    if (!output || !input)
        return E_POINTER;
    CAutoLock lock(&m_lock);
    const HRESULT hr = CanConnect(output, input);
    return FAILED(hr) ? hr : output->Connect(input, type);
}

HRESULT CFilterGraph::Disconnect(IPin* pin)
{
    if (!pin)
        return E_POINTER;
    CAutoLock lock(&m_lock);
    // Acts on this one pin only; to take a whole connection apart, call it for the peer too, as
    // DisconnectAll and Undo do for both ends.
    return pin->Disconnect();
}

HRESULT CFilterGraph::SetDefaultSyncSource()
{
    CAutoLock lock(&m_lock);
    for (Entry& e : m_filters)
        e.filter->SetSyncSource(m_clock.get());
    return S_OK;
}

ComPtr<IBaseFilter> CFilterGraph::AddNewFilter(REFCLSID clsid, LPCWSTR name)
{
    ComPtr<IBaseFilter> filter;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.put_void())) || !filter)
        return nullptr;
    if (FAILED(AddFilter(filter.get(), name)))
        return nullptr;
    // Recorded only after AddFilter succeeded, so Undo has no filter to remove that never joined.
    // AddFilter takes the graph's lock again on this thread, which CCritSec allows.
    m_steps.push_back({nullptr, filter});
    return filter;
}

// Render and Connect make their connections through here: one made by calling the pin directly
// would not be on the step list and would survive a failed path.
HRESULT CFilterGraph::ConnectRecorded(IPin* output, IPin* input)
{
    const HRESULT hr = output->Connect(input, nullptr);
    if (SUCCEEDED(hr))
        m_steps.push_back({ComPtr<IPin>(output), nullptr});
    return hr;
}

// Rolls back to an earlier length of the step list, newest step first, so a connection is broken
// before the filter added for it is removed. With 5 steps and a mark of 2, the last three go and
// the first two stay.
void CFilterGraph::Undo(std::size_t mark)
{
    while (m_steps.size() > mark) {
        Step step = std::move(m_steps.back());
        m_steps.pop_back();
        if (step.output) {
            if (ComPtr<IPin> peer = PeerOf(step.output.get()))
                peer->Disconnect();
            step.output->Disconnect();
        } else if (step.filter) {
            RemoveFilter(step.filter.get());
        }
    }
}

// Renders each output that is still free and stops at the first failure; the caller then undoes
// the outputs already done, using the mark it took earlier. A filter with no free outputs, such as
// a renderer, gives S_OK, and that is what ends the recursion.
HRESULT CFilterGraph::RenderOutputs(IBaseFilter* filter, bool allowDefault, int depth, std::vector<CLSID>& chain)
{
    for (const ComPtr<IPin>& pin : PinsOf(filter)) {
        if (DirectionOf(pin.get()) != PINDIR_OUTPUT || PeerOf(pin.get()))
            continue;
        const HRESULT hr = RenderFrom(pin.get(), allowDefault, depth, chain);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Depth-first search with backtracking: connect output to a candidate, render that candidate's
// outputs through RenderOutputs, and undo to the mark if anything further down fails. Filters
// already present are tried first, then a new renderer if allowed, then converters. Depth counts
// converters only, so passing through present filters does not use up the limit.
HRESULT CFilterGraph::RenderFrom(IPin* output, bool allowDefault, int depth, std::vector<CLSID>& chain)
{
    const ComPtr<IBaseFilter> owner = OwnerOf(output);

    // Free input pins of the filters already in the graph. Filters that pass the stream on
    // (a grabber) are tried before those that end it (a renderer), whatever order they were
    // added in, so the chain the caller assembled is used whole rather than cut short.
    std::vector<ComPtr<IBaseFilter>> present;
    std::vector<ComPtr<IBaseFilter>> ends;
    for (const Entry& e : m_filters) {
        // The pin's own filter is left out, so that a filter is not connected to itself.
        if (e.filter == owner)
            continue;
        const auto pins = PinsOf(e.filter.get());
        const bool passesOn = std::any_of(
            pins.begin(), pins.end(), [](const ComPtr<IPin>& pin) { return DirectionOf(pin.get()) == PINDIR_OUTPUT; });
        (passesOn ? present : ends).push_back(e.filter);
    }
    present.insert(present.end(), ends.begin(), ends.end());
    // Works on the copied list, because the recursion may add filters to m_filters or remove them,
    // which would invalidate an iterator into it.
    for (const ComPtr<IBaseFilter>& filter : present) {
        for (const ComPtr<IPin>& pin : PinsOf(filter.get())) {
            if (DirectionOf(pin.get()) != PINDIR_INPUT || PeerOf(pin.get()))
                continue;
            // Taken before the connection, so that Undo removes it together with everything built
            // behind it.
            const std::size_t mark = m_steps.size();
            if (FAILED(ConnectRecorded(output, pin.get())))
                continue;
            if (SUCCEEDED(RenderOutputs(filter.get(), allowDefault, depth, chain)))
                return S_OK;
            Undo(mark);
        }
    }

    // A default renderer, when the caller allows one here.
    if (allowDefault) {
        // Comes before the converters, so a stream the renderer accepts directly gets no
        // converter. One it refuses can still reach a renderer behind a converter, since
        // allowDefault is passed down.
        const std::size_t mark = m_steps.size();
        if (ComPtr<IBaseFilter> renderer = AddNewFilter(CLSID_VideoRenderer, L"Video Renderer")) {
            for (const ComPtr<IPin>& pin : PinsOf(renderer.get())) {
                if (DirectionOf(pin.get()) == PINDIR_INPUT && SUCCEEDED(ConnectRecorded(output, pin.get())) &&
                    SUCCEEDED(RenderOutputs(renderer.get(), allowDefault, depth, chain)))
                    return S_OK;
            }
        }
        // Also takes the new renderer out of the graph again, so an unused one does not stay
        // behind.
        Undo(mark);
    }

    // Registered converters, each at most once on a path.
    const bool converted = ThroughConverter(output, depth, chain, [&](IBaseFilter* converter) REQUIRES(m_lock) {
        // Only here does depth grow: each converter placed on the path adds one.
        return SUCCEEDED(RenderOutputs(converter, allowDefault, depth + 1, chain));
    });
    return converted ? S_OK : VFW_E_CANNOT_RENDER;
}

HRESULT CFilterGraph::Render(IPin* output)
{
    if (!output)
        return E_POINTER;
    CAutoLock lock(&m_lock);
    if (m_state != State_Stopped)
        return VFW_E_NOT_STOPPED;
    if (DirectionOf(output) != PINDIR_OUTPUT)
        return VFW_E_INVALID_DIRECTION;
    if (PeerOf(output))
        return VFW_E_ALREADY_CONNECTED;
    // The search looks only at this graph's filters and could not undo or run a path that starts
    // outside them, so a pin of a foreign filter is refused.
    const ComPtr<IBaseFilter> owner = OwnerOf(output);
    if (!owner || !Contains(owner.get()))
        return VFW_E_NOT_FOUND;
    m_steps.clear();
    std::vector<CLSID> chain;
    // First with what the graph holds (and converters); a new renderer only when that fails.
    HRESULT hr = RenderFrom(output, false, 0, chain);
    // The second search starts over from the same pin; the first has already undone the paths it
    // gave up.
    if (FAILED(hr))
        hr = RenderFrom(output, true, 0, chain);
    if (FAILED(hr))
        Undo(0);
    // Steps hold references to pins and filters; left in place, they would keep filters alive
    // after their removal from the graph.
    m_steps.clear();
    return hr;
}

// Tries the direct connection first, then puts a converter behind output and calls itself for each
// of that converter's outputs. The goal is one given input pin, so other outputs of a converter
// are left unconnected, unlike in RenderFrom.
HRESULT CFilterGraph::ConnectThrough(IPin* output, IPin* input, int depth, std::vector<CLSID>& chain)
{
    if (SUCCEEDED(ConnectRecorded(output, input)))
        return S_OK;
    const bool converted = ThroughConverter(output, depth, chain, [&](IBaseFilter* converter) REQUIRES(m_lock) {
        for (const ComPtr<IPin>& out : PinsOf(converter)) {
            if (DirectionOf(out.get()) == PINDIR_OUTPUT &&
                SUCCEEDED(ConnectThrough(out.get(), input, depth + 1, chain)))
                return true;
        }
        return false;
    });
    return converted ? S_OK : VFW_E_CANNOT_CONNECT;
}

bool CFilterGraph::ThroughConverter(IPin* output, int depth, std::vector<CLSID>& chain,
                                    const std::function<bool(IBaseFilter* converter)>& onward)
{
    // With a limit of 3, depths 0, 1 and 2 may each insert a converter; the call at depth 3 gives
    // up, so no path gets a fourth.
    if (depth >= kMaxConverterChain)
        return false;
    // RegisteredConverters returns a copy, so the registry's lock is not held while filters are
    // created and connected.
    for (const CLSID& clsid : RegisteredConverters()) {
        if (std::find(chain.begin(), chain.end(), clsid) != chain.end())
            continue;
        const std::size_t mark = m_steps.size();
        ComPtr<IBaseFilter> converter = AddNewFilter(clsid, L"Converter");
        if (!converter)
            continue;
        // The class is on the chain only while its onward path is being searched. Popping it
        // afterwards lets a sibling branch use the same class, while one path cannot repeat it.
        chain.push_back(clsid);
        bool done = false;
        for (const ComPtr<IPin>& pin : PinsOf(converter.get())) {
            if (DirectionOf(pin.get()) == PINDIR_INPUT && SUCCEEDED(ConnectRecorded(output, pin.get()))) {
                done = onward(converter.get());
                // Only the first input that takes the stream is followed: output is connected now,
                // so trying another input would need an undo first.
                break;
            }
        }
        chain.pop_back();
        if (done)
            return true;
        Undo(mark);
    }
    return false;
}

HRESULT CFilterGraph::Connect(IPin* output, IPin* input)
{
    if (!output || !input)
        return E_POINTER;
    CAutoLock lock(&m_lock);
    HRESULT hr = CanConnect(output, input);
    if (FAILED(hr))
        return hr;
    m_steps.clear();
    std::vector<CLSID> chain;
    hr = ConnectThrough(output, input, 0, chain);
    if (FAILED(hr))
        Undo(0);
    m_steps.clear();
    return hr;
}

// Places a filter once all those it feeds are placed, in repeated passes. For source, grabber and
// renderer added in that order, the first pass places the renderer, the second the grabber and the
// third the source.
std::vector<ComPtr<IBaseFilter>> CFilterGraph::DownstreamFirst()
{
    struct Node {
        ComPtr<IBaseFilter> filter;
        // Plain pointers suffice, as they are only compared and never called through.
        std::vector<IBaseFilter*> feeds; // filters its outputs are connected to
        bool placed = false;
    };
    std::vector<Node> nodes;
    for (const Entry& e : m_filters) {
        Node n{e.filter, {}, false};
        for (const ComPtr<IPin>& pin : PinsOf(e.filter.get())) {
            if (DirectionOf(pin.get()) != PINDIR_OUTPUT)
                continue;
            if (ComPtr<IPin> peer = PeerOf(pin.get()))
                if (ComPtr<IBaseFilter> fed = OwnerOf(peer.get()))
                    n.feeds.push_back(fed.get());
        }
        nodes.push_back(std::move(n));
    }
    std::vector<ComPtr<IBaseFilter>> order;
    auto placed = [&nodes](IBaseFilter* f) {
        for (const Node& n : nodes)
            if (n.filter.get() == f)
                return n.placed;
        return true; // not in the graph: nothing to wait for
    };
    while (order.size() < nodes.size()) {
        bool progress = false;
        for (Node& n : nodes) {
            if (n.placed || !std::all_of(n.feeds.begin(), n.feeds.end(), placed))
                continue;
            n.placed = true;
            order.push_back(n.filter);
            progress = true;
        }
        // Without this the outer loop would never end, since filters in a loop wait for each
        // other.
        if (!progress) {
            // A loop of connections: take the rest as they come.
            for (Node& n : nodes)
                if (!n.placed) {
                    n.placed = true;
                    order.push_back(n.filter);
                }
        }
    }
    return order;
}

// Goes by connected pins: a filter with a connected input and no connected output counts, even if
// it has an open output. An unconnected renderer is left out, because it gets no stream to
// complete and Notify would wait for it in vain.
int CFilterGraph::CountRenderers()
{
    int count = 0;
    for (const Entry& e : m_filters) {
        bool input = false;
        bool output = false;
        for (const ComPtr<IPin>& pin : PinsOf(e.filter.get())) {
            if (!PeerOf(pin.get()))
                continue;
            (DirectionOf(pin.get()) == PINDIR_INPUT ? input : output) = true;
        }
        if (input && !output)
            ++count;
    }
    return count;
}

// Moves all filters to the target, passing through Paused on the way from Stopped to Running.
// m_state changes only after every filter has been called.
HRESULT CFilterGraph::ChangeState(FILTER_STATE target)
{
    const std::vector<ComPtr<IBaseFilter>> order = DownstreamFirst();
    if (target == State_Stopped) {
        // A failing filter does not keep the rest from being stopped; the first error is returned,
        // and the graph counts as stopped either way.
        HRESULT result = S_OK;
        for (const ComPtr<IBaseFilter>& f : order) {
            const HRESULT hr = f->Stop();
            if (FAILED(hr) && SUCCEEDED(result))
                result = hr;
        }
        m_state = State_Stopped;
        return result;
    }
    // Skipped when resuming from Paused, so completions reported during the pause still count.
    if (m_state == State_Stopped) {
        // Sources start delivering on pause: count completions from here.
        m_renderers.store(CountRenderers());
        m_completed.store(0);
        m_events.ResetCompletion();
    }
    if (m_state == State_Stopped || target == State_Paused) {
        for (const ComPtr<IBaseFilter>& f : order) {
            const HRESULT hr = f->Pause();
            if (FAILED(hr)) {
                // Stops every filter, including those not yet paused, so the graph is not left
                // half started. The caller gets the error that caused it, not the result of
                // stopping.
                ChangeState(State_Stopped);
                return hr;
            }
        }
        m_state = State_Paused;
    }
    if (target == State_Running) {
        REFERENCE_TIME start = 0;
        // Read once and given to every filter, so that stream time 0 is the same moment for all of
        // them.
        m_clock->GetTime(&start);
        for (const ComPtr<IBaseFilter>& f : order) {
            const HRESULT hr = f->Run(start);
            if (FAILED(hr)) {
                ChangeState(State_Stopped);
                return hr;
            }
        }
        m_state = State_Running;
    }
    return S_OK;
}

HRESULT CFilterGraph::Run()
{
    CAutoLock lock(&m_lock);
    if (m_state == State_Running)
        return S_OK;
    return ChangeState(State_Running);
}

HRESULT CFilterGraph::Pause()
{
    CAutoLock lock(&m_lock);
    if (m_state == State_Paused)
        return S_OK;
    return ChangeState(State_Paused);
}

HRESULT CFilterGraph::Stop()
{
    CAutoLock lock(&m_lock);
    return ChangeState(State_Stopped);
}

// Does not wait for data to arrive first; it is a plain stop.
HRESULT CFilterGraph::StopWhenReady() { return Stop(); }

// The time-out is unused: state changes finish under the lock, so waiting for the lock is enough
// to see a settled state.
HRESULT CFilterGraph::GetState(LONG, OAFilterState* state)
{
    if (!state)
        return E_POINTER;
    CAutoLock lock(&m_lock);
    *state = m_state;
    return S_OK;
}

// Leaves the graph's lock alone, as does WaitForCompletion, so a thread waiting for an event does
// not block Run, Pause or Stop.
HRESULT CFilterGraph::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout)
{
    return m_events.Get(code, param1, param2, msTimeout);
}

HRESULT CFilterGraph::WaitForCompletion(LONG msTimeout, LONG* code)
{
    return m_events.WaitForCompletion(msTimeout, code);
}

// The graph attaches no memory of its own to an event, so there is nothing to free.
HRESULT CFilterGraph::FreeEventParams(LONG, LONG_PTR, LONG_PTR) { return S_OK; }

HRESULT CFilterGraph::SetNotifyCallback(EventNotifyFn notify, void* context)
{
    m_events.SetNotify(notify, context);
    return S_OK;
}

// Must not take m_lock: Stop holds it while sources join their threads, and a streaming thread
// waiting here for it would deadlock. Hence the atomic counters.
HRESULT CFilterGraph::Notify(LONG code, LONG_PTR param1, LONG_PTR param2)
{
    if (code == EC_COMPLETE) {
        // One completion for the graph, when the last renderer has finished.
        const int done = m_completed.fetch_add(1) + 1;
        const int renderers = m_renderers.load();
        // With 2 renderers, the first EC_COMPLETE gives 1 and is swallowed, the second gives 2 and
        // is queued, and a stray third is swallowed again. When no renderers were counted, each
        // one passes through.
        if (renderers > 0 && done != renderers)
            return S_OK;
    }
    m_events.Push(code, param1, param2);
    return S_OK;
}

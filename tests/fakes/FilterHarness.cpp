// The filter harness: the filter's pins found by direction, the chain built, run and torn down.
#include "tests/fakes/FilterHarness.h"

// Drives one filter between a push source and a recording sink, all joined to one graph. The
// constructor finds the filter's pins, Connect makes a fresh source and links both ends, and Run
// starts the chain from the sink up, so that each receiver is ready before what feeds it. Push
// then sends samples in, and Pull reads the sink's record from position m_pulled. Disconnect stops
// the filters before it breaks the links and drops the source, so Run and the push methods return
// E_UNEXPECTED until the next Connect.
HRESULT RunFilters(std::initializer_list<IBaseFilter*> downstreamFirst)
{
    for (IBaseFilter* filter : downstreamFirst)
        if (const HRESULT hr = filter->Pause(); FAILED(hr))
            return hr;
    for (IBaseFilter* filter : downstreamFirst)
        if (const HRESULT hr = filter->Run(0); FAILED(hr))
            return hr;
    return S_OK;
}

FilterHarness::FilterHarness(IBaseFilter* filter, std::vector<GUID> outputSubtypes)
    : m_filter(filter), m_sink(MakeCom<TestSinkFilter>(std::move(outputSubtypes)))
{
    m_sink->copySamples = true;
    m_filter->JoinFilterGraph(m_graph.get(), L"Filter");
    m_sink->JoinFilterGraph(m_graph.get(), L"Sink");
    ComPtr<IEnumPins> pins;
    // The pins then stay null, which Connect reports as E_UNEXPECTED.
    if (FAILED(m_filter->EnumPins(pins.put())))
        return;
    ComPtr<IPin> pin;
    ULONG fetched = 0;
    while (pins->Next(1, pin.put(), &fetched) == S_OK) {
        PIN_DIRECTION direction{};
        pin->QueryDirection(&direction);
        // The first pin of each direction is kept; further ones are ignored.
        ComPtr<IPin>& slot = direction == PINDIR_INPUT ? m_input : m_output;
        if (!slot)
            slot = pin;
    }
}

FilterHarness::~FilterHarness()
{
    // Links are broken while the filters still belong to the graph, which they leave only
    // afterwards.
    Disconnect();
    m_filter->JoinFilterGraph(nullptr, nullptr);
    m_sink->JoinFilterGraph(nullptr, nullptr);
}

void FilterHarness::Disconnect()
{
    Stop();
    if (m_output)
        m_output->Disconnect();
    m_sink->InputPin()->Disconnect();
    if (m_input)
        m_input->Disconnect();
    if (m_source) {
        m_source->OutputPin()->Disconnect();
        m_source->JoinFilterGraph(nullptr, nullptr);
        m_source = nullptr;
    }
}

HRESULT FilterHarness::Connect(const MediaType& input)
{
    if (!m_input || !m_output)
        return E_UNEXPECTED;
    Disconnect();
    m_source = MakeCom<TestPushSource>(input);
    m_source->JoinFilterGraph(m_graph.get(), L"Source");
    HRESULT hr = m_source->OutputPin()->Connect(m_input.get(), &input.get());
    if (SUCCEEDED(hr))
        hr = m_output->Connect(m_sink->InputPin(), nullptr);
    return hr;
}

HRESULT FilterHarness::Run()
{
    if (!m_source)
        return E_UNEXPECTED;
    return RunFilters({m_sink.get(), m_filter.get(), m_source.get()});
}

HRESULT FilterHarness::Stop()
{
    HRESULT hr = m_source ? m_source->Stop() : S_OK;
    const HRESULT filter = m_filter->Stop();
    const HRESULT sink = m_sink->Stop();
    // All three were stopped even if one failed; the failure furthest upstream is the one
    // returned.
    return FAILED(hr) ? hr : FAILED(filter) ? filter : sink;
}

HRESULT FilterHarness::Push(const std::vector<BYTE>& frame, std::optional<REFERENCE_TIME> start,
                            std::optional<REFERENCE_TIME> stop)
{
    return m_source ? m_source->Push(frame, start, stop) : E_UNEXPECTED;
}

HRESULT FilterHarness::PushEndOfStream() { return m_source ? m_source->PushEndOfStream() : E_UNEXPECTED; }

std::optional<ReceivedSample> FilterHarness::Pull()
{
    // A local copy, so moving a sample out of it leaves the sink's own record whole for Samples().
    std::vector<ReceivedSample> samples = m_sink->Samples();
    if (m_pulled >= samples.size())
        return std::nullopt;
    return std::move(samples[m_pulled++]);
}

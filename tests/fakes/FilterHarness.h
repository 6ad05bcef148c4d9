// One filter under test between a push source and a recording sink: push a sample into the
// filter's input pin, pull what comes out of its output pin, read the events the filters sent.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/MediaType.h"
#include "tests/fakes/EventRecordingGraph.h"
#include "tests/fakes/TestPushSource.h"
#include "tests/fakes/TestSinkFilter.h"

// Pauses, then runs the filters as a graph does, downstream first, with no clock (every sample
// is due at once); the first failure.
HRESULT RunFilters(std::initializer_list<IBaseFilter*> downstreamFirst);

// The three filters share one event-recording graph and no clock, so a sample goes through on
// the pushing thread and stands at the sink when Push returns. The destructor stops and
// disconnects everything.
class FilterHarness {
public:
    // outputSubtypes: what the sink takes (empty: any video). Set the sink's options through
    // Sink() before connecting.
    explicit FilterHarness(IBaseFilter* filter, std::vector<GUID> outputSubtypes = {});
    ~FilterHarness();
    FilterHarness(const FilterHarness&) = delete;
    FilterHarness& operator=(const FilterHarness&) = delete;

    // A new source offering input to the filter's input pin, then the filter's output pin to the
    // sink; the first failure. A source connected before is disconnected first.
    HRESULT Connect(const MediaType& input);
    // Runs (downstream first) or stops (upstream first) the three filters.
    HRESULT Run();
    HRESULT Stop();

    HRESULT Push(const std::vector<BYTE>& frame, std::optional<REFERENCE_TIME> start = std::nullopt,
                 std::optional<REFERENCE_TIME> stop = std::nullopt);
    HRESULT PushEndOfStream();
    // The oldest sample the sink took that no Pull returned yet; none when there is none.
    std::optional<ReceivedSample> Pull();
    // Every sample the sink took, pulled or not.
    std::vector<ReceivedSample> Samples() { return m_sink->Samples(); }
    // The event codes the filters sent, in order.
    std::vector<LONG> Events() { return m_graph->Events(); }

    IPin* InputPin() { return m_input.get(); }
    IPin* OutputPin() { return m_output.get(); }
    TestSinkFilter& Sink() { return *m_sink; }

private:
    void Disconnect();

    ComPtr<EventRecordingGraph> m_graph = MakeCom<EventRecordingGraph>();
    ComPtr<IBaseFilter> m_filter;
    ComPtr<IPin> m_input;
    ComPtr<IPin> m_output;
    ComPtr<TestPushSource> m_source;
    ComPtr<TestSinkFilter> m_sink;
    std::size_t m_pulled = 0;
};

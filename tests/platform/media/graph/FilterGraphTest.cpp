// The graph manager: references, names, intelligent Render, state order, stream time, events.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/filters/FilterClasses.h"
#include "platform/media/filters/SampleGrabberInterfaces.h"
#include "platform/media/graph/ConverterRegistry.h"
#include "platform/media/graph/GraphClasses.h"
#include "tests/fakes/TestConverterFilter.h"
#include "tests/fakes/TestSinkFilter.h"
#include "tests/fakes/TestSourceFilter.h"

namespace {
// Runs the graph manager against fake sources, sinks and converters and checks what it leaves
// behind: reference counts, peers, filter names, state logs and events. The fixture holds one
// graph object through three interfaces, rebuilt for each test, and its helpers read the topology
// back from the pins and filter names, so the tests don't depend on how the graph stores it. A
// typical test makes filters, adds them, connects them directly or through Render, runs the graph,
// waits on a sink or an event, then stops. Filters are added before their pins are connected, and
// the graph must be stopped again before connections change. The class and converter registries
// outlive a test, so what a test puts there has to be taken out again.
class FilterGraphTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both registrations come before CoCreateInstance, which needs the graph's class to be
        // known. SetUp runs once per test, so the two calls are repeated within one process.
        RegisterGraphClasses();
        RegisterFilterClasses();
        ASSERT_EQ(
            CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.put_void()),
            S_OK);
        // control and events are further interfaces of the same graph object, so each holds its
        // own reference on it. A test that wants the graph destroyed must clear all three
        // pointers.
        ASSERT_EQ(graph.As(control), S_OK);
        ASSERT_EQ(graph.As(events), S_OK);
    }

    // This also runs after tests that registered no converter. It keeps one test's converter from
    // turning up in the chain that a later test's Render builds.
    void TearDown() override { UnregisterConverter(CLSID_TestConverter); }

    ComPtr<IBaseFilter> NewGrabber()
    {
        ComPtr<IBaseFilter> grabber;
        EXPECT_EQ(
            CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, grabber.put_void()),
            S_OK);
        return grabber;
    }

    // The filter at the other end of an output or input pin; null when unconnected.
    static ComPtr<IBaseFilter> FilterAcross(IPin* pin)
    {
        ComPtr<IPin> peer;
        // ConnectedTo fails on an unconnected pin, and the null returned here is what the tests
        // for undone connections look for.
        if (FAILED(pin->ConnectedTo(peer.put())))
            return nullptr;
        PIN_INFO info{};
        peer->QueryPinInfo(&info);
        // QueryPinInfo hands out pFilter with a reference already added. Adopt takes that
        // reference over without adding another, so the reference counts checked by the tests stay
        // exact.
        return ComPtr<IBaseFilter>::Adopt(info.pFilter);
    }

    static ComPtr<IPin> PinOf(IBaseFilter* filter, int index)
    {
        ComPtr<IEnumPins> e;
        filter->EnumPins(e.put());
        // Skip passes over the first index pins, so Next yields the pin at that zero-based
        // position. For the grabber, 0 is its input and 1 its output. An index past the end leaves
        // pin null.
        e->Skip(static_cast<ULONG>(index));
        ComPtr<IPin> pin;
        ULONG fetched = 0;
        e->Next(1, pin.put(), &fetched);
        return pin;
    }

    // Counts filters by probing names, not by enumerating the graph. Five base names are tried
    // plain and with the suffixes 0001 to 0003, twenty lookups in all. A filter under another
    // name, such as "Spare", isn't counted, so tests that use this must keep to the listed names.
    int FilterCount()
    {
        int count = 0;
        for (const wchar_t* name : {L"Source", L"Sample Grabber", L"Sink", L"Video Renderer", L"Converter"})
            for (int n = 0; n < 4; ++n) {
                std::wstring full = name;
                if (n > 0) {
                    // The longest suffix made here, such as " 0003", takes five characters and the
                    // terminator, which fits in eight.
                    wchar_t suffix[8];
                    std::swprintf(suffix, 8, L" %04d", n);
                    full += suffix;
                }
                ComPtr<IBaseFilter> f;
                if (SUCCEEDED(graph->FindFilterByName(full.c_str(), f.put())))
                    ++count;
            }
        return count;
    }

    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEventEx> events;
};

// Gives the subtype agreed for a pin's connection, or GUID_NULL when the pin has none to report.
GUID SubtypeOf(IPin* pin)
{
    AM_MEDIA_TYPE mt{};
    if (FAILED(pin->ConnectionMediaType(&mt)))
        return GUID_NULL;
    // The subtype is copied out first because FreeMediaType releases what the media type owns,
    // which the caller has no use for.
    const GUID subtype = mt.subtype;
    FreeMediaType(mt);
    return subtype;
}
} // namespace

TEST_F(FilterGraphTest, ReferencesFollowEachAddConnectDisconnectRemoveAndRelease)
{
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(8, 2);
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>();
    // The counts below start from this one reference, held by the test's own pointer. A filter in
    // the graph adds one, and connections add those of its peers.
    ASSERT_EQ(source->RefCountForTesting(), 1u);

    // A pin reference is a reference on its filter.
    {
        ComPtr<IPin> pin(source->OutputPin());
        EXPECT_EQ(source->RefCountForTesting(), 2u);
    }
    EXPECT_EQ(source->RefCountForTesting(), 1u);

    ASSERT_EQ(graph->AddFilter(source.get(), L"Source"), S_OK);
    ASSERT_EQ(graph->AddFilter(sink.get(), L"Sink"), S_OK);
    EXPECT_EQ(source->RefCountForTesting(), 2u);
    EXPECT_EQ(sink->RefCountForTesting(), 2u);

    ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), sink->InputPin(), nullptr), S_OK);
    // The input pin holds its peer; the output pin holds its peer as a pin and as IMemInputPin.
    EXPECT_EQ(source->RefCountForTesting(), 3u);
    EXPECT_EQ(sink->RefCountForTesting(), 4u);

    ASSERT_EQ(source->OutputPin()->Disconnect(), S_OK);
    ASSERT_EQ(sink->InputPin()->Disconnect(), S_OK);
    // Each pin is disconnected separately, as each drops just the references it holds itself. What
    // remains is the test's reference and the graph's.
    EXPECT_EQ(source->RefCountForTesting(), 2u);
    EXPECT_EQ(sink->RefCountForTesting(), 2u);

    ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), sink->InputPin(), nullptr), S_OK);
    // The filter is removed while still connected, so RemoveFilter has to break the connection on
    // both sides. The source falls from 3 to 2, and the sink from 4 to 1, the test's own.
    ASSERT_EQ(graph->RemoveFilter(sink.get()), S_OK);
    EXPECT_EQ(source->RefCountForTesting(), 2u);
    EXPECT_EQ(sink->RefCountForTesting(), 1u);
    FILTER_INFO info{};
    sink->QueryFilterInfo(&info);
    // A removed filter must forget its graph. As pGraph is null, there is no reference to release
    // here, unlike in the tests that query a filter still in a graph.
    EXPECT_EQ(info.pGraph, nullptr);
    EXPECT_EQ(graph->RemoveFilter(sink.get()), VFW_E_NOT_FOUND);

    // Releasing a graph with a connection leaves no reference behind and no cycle.
    ASSERT_EQ(graph->AddFilter(sink.get(), L"Sink"), S_OK);
    ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), sink->InputPin(), nullptr), S_OK);
    // All three pointers refer to the same graph, so it is destroyed when the last of them is
    // cleared. The checks after this depend on that having happened.
    control = nullptr;
    events = nullptr;
    graph = nullptr;
    EXPECT_EQ(source->RefCountForTesting(), 1u);
    EXPECT_EQ(sink->RefCountForTesting(), 1u);
    ComPtr<IPin> peer;
    EXPECT_EQ(source->OutputPin()->ConnectedTo(peer.put()), VFW_E_NOT_CONNECTED);
}

TEST_F(FilterGraphTest, NamesFiltersUniquelyAndGivesNameAndGraphInTheirInfo)
{
    ComPtr<IBaseFilter> first = NewGrabber();
    ComPtr<IBaseFilter> second = NewGrabber();
    ComPtr<IBaseFilter> third = NewGrabber();
    ASSERT_EQ(graph->AddFilter(first.get(), L"Sample Grabber"), S_OK);
    ASSERT_EQ(graph->AddFilter(second.get(), L"Sample Grabber"), S_OK);
    ASSERT_EQ(graph->AddFilter(third.get(), nullptr), S_OK);
    // A filter already in the graph is refused, even under a new name.
    EXPECT_EQ(graph->AddFilter(first.get(), L"Again"), E_INVALIDARG);

    FILTER_INFO info{};
    ASSERT_EQ(second->QueryFilterInfo(&info), S_OK);
    // The second filter asked for a name already taken, so the graph appended a four-digit number
    // starting at 0001. The first keeps the plain name, as the lookup below shows.
    EXPECT_STREQ(info.achName, L"Sample Grabber 0001");
    ASSERT_NE(info.pGraph, nullptr);
    // Both sides go through IGraphBuilder before the comparison, because pGraph is a pointer to
    // another interface and pointers to different interfaces of one object may differ.
    EXPECT_EQ(static_cast<IUnknown*>(QueryAs<IGraphBuilder>(info.pGraph).get()), static_cast<IUnknown*>(graph.get()));
    // QueryFilterInfo adds a reference to pGraph that the caller must give back. It is released
    // before info is filled a second time, which would overwrite the pointer.
    info.pGraph->Release();

    ComPtr<IBaseFilter> found;
    ASSERT_EQ(graph->FindFilterByName(L"Sample Grabber", found.put()), S_OK);
    EXPECT_EQ(found, first);
    ASSERT_EQ(third->QueryFilterInfo(&info), S_OK);
    // Adding a filter with a null name still has to give it a name that isn't empty.
    EXPECT_STRNE(info.achName, L"");
    info.pGraph->Release();
}

TEST_F(FilterGraphTest, RenderUsesTheGrabberAndRendererAlreadyInTheGraph)
{
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(8, 2);
    ComPtr<IBaseFilter> grabber = NewGrabber();
    // The sink accepts YUY2 only, which the source can deliver, so no converter is needed between
    // them.
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>(std::vector<GUID>{MEDIASUBTYPE_YUY2});
    graph->AddFilter(source.get(), L"Source");
    graph->AddFilter(grabber.get(), L"Sample Grabber");
    graph->AddFilter(sink.get(), L"Sink");

    ASSERT_EQ(graph->Render(source->OutputPin()), S_OK);
    EXPECT_EQ(FilterAcross(source->OutputPin()), grabber);
    EXPECT_EQ(FilterAcross(PinOf(grabber.get(), 1).get()).get(), static_cast<IBaseFilter*>(sink.get()));
    EXPECT_EQ(SubtypeOf(sink->InputPin()), MEDIASUBTYPE_YUY2);
    EXPECT_EQ(FilterCount(), 3);
    // Rendering a pin that already has a peer is refused and doesn't build a second chain.
    EXPECT_EQ(graph->Render(source->OutputPin()), VFW_E_ALREADY_CONNECTED);
}

TEST_F(FilterGraphTest, RenderKeepsTheGrabberInTheChainWhenTheRendererWasAddedFirst)
{
    // The camera view adds its renderer before the grabber; the grabber must still sit between.
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(8, 2);
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>(std::vector<GUID>{MEDIASUBTYPE_YUY2});
    ComPtr<IBaseFilter> grabber = NewGrabber();
    graph->AddFilter(source.get(), L"Source");
    graph->AddFilter(sink.get(), L"Sink");
    graph->AddFilter(grabber.get(), L"Sample Grabber");

    ASSERT_EQ(graph->Render(source->OutputPin()), S_OK);
    EXPECT_EQ(FilterAcross(source->OutputPin()), grabber);
    EXPECT_EQ(FilterAcross(PinOf(grabber.get(), 1).get()).get(), static_cast<IBaseFilter*>(sink.get()));
    EXPECT_EQ(FilterCount(), 3);
}

TEST_F(FilterGraphTest, RenderInsertsARegisteredConverterWhereTheTypesDoNotMeet)
{
    // The override supplies the factory for CLSID_TestConverter, and RegisterConverter then offers
    // that class to the graph. The override ends with the test body, the registration in TearDown.
    class_registry::ScopedOverride converter(CLSID_TestConverter,
                                             TestConverterFilter::Factory(MEDIASUBTYPE_YUY2, MEDIASUBTYPE_RGB32));
    RegisterConverter(CLSID_TestConverter);
    // A default renderer that would take the stream as it is must not be preferred over the
    // renderer already in the graph.
    class_registry::ScopedOverride renderer(CLSID_VideoRenderer, [](REFIID iid, void** object) {
        // QueryInterface takes the caller's reference before the temporary pointer drops its own
        // at the end of the statement, so the new sink survives the return.
        return MakeCom<TestSinkFilter>(std::vector<GUID>{MEDIASUBTYPE_YUY2})->QueryInterface(iid, object);
    });

    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(8, 2);
    ComPtr<IBaseFilter> grabber = NewGrabber();
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>(std::vector<GUID>{MEDIASUBTYPE_RGB32});
    graph->AddFilter(source.get(), L"Source");
    graph->AddFilter(grabber.get(), L"Sample Grabber");
    graph->AddFilter(sink.get(), L"Sink");

    ASSERT_EQ(graph->Render(source->OutputPin()), S_OK);
    EXPECT_EQ(FilterAcross(source->OutputPin()), grabber);
    // Expected chain: source, grabber, converter, sink. The grabber passes YUY2 on, and the
    // converter turns it into the RGB32 that the sink insists on.
    ComPtr<IBaseFilter> middle = FilterAcross(PinOf(grabber.get(), 1).get());
    ASSERT_TRUE(middle);
    CLSID clsid{};
    middle->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_TestConverter);
    EXPECT_EQ(FilterAcross(PinOf(middle.get(), 1).get()).get(), static_cast<IBaseFilter*>(sink.get()));
    EXPECT_EQ(SubtypeOf(sink->InputPin()), MEDIASUBTYPE_RGB32);
    // Three filters were added by hand and the converter makes four. A default renderer brought in
    // as well would make five.
    EXPECT_EQ(FilterCount(), 4);

    // And the stream flows through it.
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(sink->WaitForSamples(3));
    EXPECT_EQ(control->Stop(), S_OK);
    EXPECT_EQ(sink->LastLength(), 8 * 2 * 2);
}

TEST_F(FilterGraphTest, RenderAddsTheDefaultRendererOnlyWhenNothingInTheGraphTakesTheStream)
{
    ComPtr<TestSinkFilter> made;
    class_registry::ScopedOverride renderer(CLSID_VideoRenderer, [&made](REFIID iid, void** object) {
        // The test keeps its own pointer to the renderer the factory makes, so it can check that
        // Render created one and where it was connected.
        made = MakeCom<TestSinkFilter>(std::vector<GUID>{MEDIASUBTYPE_YUY2});
        return made->QueryInterface(iid, object);
    });
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(8, 2);
    ComPtr<IBaseFilter> grabber = NewGrabber();
    graph->AddFilter(source.get(), L"Source");
    graph->AddFilter(grabber.get(), L"Sample Grabber");

    ASSERT_EQ(graph->Render(source->OutputPin()), S_OK);
    ASSERT_TRUE(made);
    EXPECT_EQ(FilterAcross(PinOf(grabber.get(), 1).get()).get(), static_cast<IBaseFilter*>(made.get()));
    FILTER_INFO info{};
    made->QueryFilterInfo(&info);
    EXPECT_STREQ(info.achName, L"Video Renderer");
    info.pGraph->Release();
}

TEST_F(FilterGraphTest, ARenderThatFailsUndoesEveryConnectionAndFilterItAdded)
{
    class_registry::ScopedOverride converter(CLSID_TestConverter,
                                             TestConverterFilter::Factory(MEDIASUBTYPE_YUY2, MEDIASUBTYPE_RGB32));
    RegisterConverter(CLSID_TestConverter);
    class_registry::ScopedOverride renderer(CLSID_VideoRenderer, [](REFIID iid, void** object) {
        // This renderer takes NV12 only, while the source's YUY2 can become nothing but RGB32
        // through the converter. Neither route reaches a renderer, so Render has to fail after
        // trying them.
        return MakeCom<TestSinkFilter>(std::vector<GUID>{MEDIASUBTYPE_NV12})->QueryInterface(iid, object);
    });
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(8, 2);
    ComPtr<IBaseFilter> grabber = NewGrabber();
    graph->AddFilter(source.get(), L"Source");
    graph->AddFilter(grabber.get(), L"Sample Grabber");

    EXPECT_EQ(graph->Render(source->OutputPin()), VFW_E_CANNOT_RENDER);
    EXPECT_FALSE(FilterAcross(source->OutputPin()));
    EXPECT_FALSE(FilterAcross(PinOf(grabber.get(), 0).get()));
    // The source and the grabber remain, as they were there before the call. A converter or
    // renderer left over from a failed attempt would raise the count.
    EXPECT_EQ(FilterCount(), 2);
    EXPECT_EQ(source->RefCountForTesting(), 2u); // its own and the graph's
}

TEST_F(FilterGraphTest, StateChangesGoDownstreamFirstAndRunSetsStreamTimeZero)
{
    std::vector<std::string> log;
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(8, 2);
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>();
    source->stateLog = &log;
    sink->stateLog = &log;
    // Added source first, so that the order is the graph's doing, not the list's.
    graph->AddFilter(source.get(), L"Source");
    graph->AddFilter(sink.get(), L"Sink");
    ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), sink->InputPin(), nullptr), S_OK);

    ComPtr<IReferenceClock> clock;
    // The clock is read back from a filter rather than from the graph, which shows that the graph
    // has handed one out before Run.
    ASSERT_EQ(source->GetSyncSource(clock.put()), S_OK);
    ASSERT_TRUE(clock);
    REFERENCE_TIME before = 0;
    REFERENCE_TIME after = 0;
    clock->GetTime(&before);
    ASSERT_EQ(control->Run(), S_OK);
    clock->GetTime(&after);
    // The graph picks the start time somewhere inside Run, so it must lie between the readings
    // taken on either side of the call. Both filters must get the same value, or their stream
    // times would drift apart.
    EXPECT_GE(source->StreamStart(), before);
    EXPECT_LE(source->StreamStart(), after);
    EXPECT_EQ(sink->StreamStart(), source->StreamStart());
    OAFilterState state = State_Stopped;
    control->GetState(0, &state);
    EXPECT_EQ(state, State_Running);
    EXPECT_EQ(control->Stop(), S_OK);
    source->stateLog = nullptr; // the graph outlives the log
    sink->stateLog = nullptr;

    // Run on a stopped graph goes through Pause first, and every filter is paused before any runs.
    // Within each step the sink precedes the source, so the receiver is ready before samples
    // arrive and stops before the sender.
    const std::vector<std::string> expected{"sink:Pause", "source:Pause", "sink:Run",
                                            "source:Run", "sink:Stop",    "source:Stop"};
    EXPECT_EQ(log, expected);
}

TEST_F(FilterGraphTest, StopReturnsAfterTheStreamingThreadHasLeft)
{
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(16, 4);
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>();
    graph->AddFilter(source.get(), L"Source");
    graph->AddFilter(sink.get(), L"Sink");
    ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), sink->InputPin(), nullptr), S_OK);

    // Repeating the cycle shows that a stopped graph can be run again with a new streaming thread.
    for (int round = 0; round < 3; ++round) {
        const int before = sink->Received();
        ASSERT_EQ(control->Run(), S_OK);
        // The sink's count carries on across rounds, so the target is relative. If a round begins
        // with 7 received, it waits for 12.
        ASSERT_TRUE(sink->WaitForSamples(before + 5));
        ASSERT_EQ(control->Stop(), S_OK);
        EXPECT_FALSE(source->Stream().ThreadExists());
        const int stopped = sink->Received();
        const int filled = source->Stream().filled.load();
        // With the thread gone nothing can deliver or fill: the counts are final.
        EXPECT_EQ(sink->Received(), stopped);
        EXPECT_EQ(source->Stream().filled.load(), filled);
        // A sample is filled before it is delivered, so Stop may catch one that was filled and
        // never received. The reverse can't happen.
        EXPECT_GE(filled, stopped);
    }
}

TEST_F(FilterGraphTest, StopReturnsWhileTheSourceWaitsForASampleTheRendererHolds)
{
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(16, 4);
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>();
    sink->holdSamples = true;
    // With two buffers and a sink that keeps what it gets, the third request for a buffer blocks
    // the streaming thread. The count is set before connecting, since DirectShow pins agree on
    // their buffers as they connect.
    source->Stream().buffersWanted = 2;
    graph->AddFilter(source.get(), L"Source");
    graph->AddFilter(sink.get(), L"Sink");
    ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), sink->InputPin(), nullptr), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(sink->WaitForSamples(2));
    // Stop is called while the sink still holds both samples, so it must wake the blocked thread
    // itself. ReleaseHeld comes afterwards on purpose, as releasing earlier would unblock the
    // source and hide a deadlock.
    ASSERT_EQ(control->Stop(), S_OK);
    EXPECT_FALSE(source->Stream().ThreadExists());
    EXPECT_EQ(sink->Received(), 2);
    sink->ReleaseHeld();
}

TEST_F(FilterGraphTest, CompletionComesOnceEveryRendererHasEnded)
{
    // Source A ends at once; source B ends only when the test lets it.
    std::mutex gateLock;
    std::condition_variable gateOpen;
    bool open = false;
    ComPtr<TestSourceFilter> a = MakeCom<TestSourceFilter>(8, 2);
    ComPtr<TestSourceFilter> b = MakeCom<TestSourceFilter>(8, 2);
    ComPtr<TestSinkFilter> sinkA = MakeCom<TestSinkFilter>();
    ComPtr<TestSinkFilter> sinkB = MakeCom<TestSinkFilter>();
    // A script that returns S_FALSE ends its stream, so this source finishes without delivering a
    // sample.
    a->Stream().script = [](IMediaSample*, int) { return S_FALSE; };
    b->Stream().script = [&](IMediaSample*, int) {
        std::unique_lock guard(gateLock);
        // Source B's streaming thread waits here until the gate opens. The predicate covers
        // spurious wakeups and a gate opened before the wait began.
        gateOpen.wait(guard, [&] { return open; });
        return S_FALSE;
    };
    graph->AddFilter(a.get(), L"A");
    graph->AddFilter(b.get(), L"B");
    graph->AddFilter(sinkA.get(), L"Sink A");
    graph->AddFilter(sinkB.get(), L"Sink B");
    ASSERT_EQ(graph->ConnectDirect(a->OutputPin(), sinkA->InputPin(), nullptr), S_OK);
    ASSERT_EQ(graph->ConnectDirect(b->OutputPin(), sinkB->InputPin(), nullptr), S_OK);

    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(sinkA->WaitForEndOfStream());
    LONG code = 0;
    LONG_PTR p1 = 0;
    LONG_PTR p2 = 0;
    // One of two sinks has ended, so there is no completion yet. A zero timeout makes both calls
    // return E_ABORT at once instead of waiting.
    EXPECT_EQ(events->WaitForCompletion(0, &code), E_ABORT);
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
    {
        std::lock_guard guard(gateLock);
        // The flag changes under the lock, so the waiting thread can't miss the notification
        // between testing it and going to sleep.
        open = true;
    }
    gateOpen.notify_all();
    ASSERT_EQ(events->WaitForCompletion(10000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    // WaitForCompletion leaves the event in the queue, so GetEvent still finds it. The next call
    // finds nothing, which proves that two ended sinks yield one EC_COMPLETE.
    ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
    EXPECT_EQ(control->Stop(), S_OK);
}

TEST_F(FilterGraphTest, ConnectionsAndRemovalWaitForAStoppedGraph)
{
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(8, 2);
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>();
    ComPtr<TestSinkFilter> spare = MakeCom<TestSinkFilter>();
    graph->AddFilter(source.get(), L"Source");
    graph->AddFilter(sink.get(), L"Sink");
    graph->AddFilter(spare.get(), L"Spare");
    ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), sink->InputPin(), nullptr), S_OK);
    // Both pins are inputs, so the graph refuses the pair on direction.
    EXPECT_EQ(graph->ConnectDirect(sink->InputPin(), spare->InputPin(), nullptr), VFW_E_INVALID_DIRECTION);
    ASSERT_EQ(control->Run(), S_OK);
    // This pin is also connected already, yet the answer is VFW_E_NOT_STOPPED, so the running
    // state is checked before the connection.
    EXPECT_EQ(graph->Render(source->OutputPin()), VFW_E_NOT_STOPPED);
    EXPECT_EQ(source->OutputPin()->Disconnect(), VFW_E_NOT_STOPPED);
    ASSERT_EQ(control->Stop(), S_OK);
    EXPECT_EQ(source->OutputPin()->Disconnect(), S_OK);
    // Disconnecting a pin without a peer is no error, but S_FALSE tells the caller that nothing
    // changed.
    EXPECT_EQ(source->OutputPin()->Disconnect(), S_FALSE);
}

TEST_F(FilterGraphTest, ConnectPutsAConverterBetweenPinsThatDoNotMeetAndNotifiesEvents)
{
    class_registry::ScopedOverride converter(CLSID_TestConverter,
                                             TestConverterFilter::Factory(MEDIASUBTYPE_YUY2, MEDIASUBTYPE_RGB32));
    RegisterConverter(CLSID_TestConverter);
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(8, 2);
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>(std::vector<GUID>{MEDIASUBTYPE_RGB32});
    source->Stream().script = [](IMediaSample*, int) { return S_FALSE; };
    graph->AddFilter(source.get(), L"Source");
    graph->AddFilter(sink.get(), L"Sink");
    // ConnectDirect never inserts a filter, so YUY2 against an RGB32 sink fails even with a
    // suitable converter registered. Connect succeeds on the same two pins.
    EXPECT_EQ(graph->ConnectDirect(source->OutputPin(), sink->InputPin(), nullptr), VFW_E_TYPE_NOT_ACCEPTED);

    ASSERT_EQ(graph->Connect(source->OutputPin(), sink->InputPin()), S_OK);
    ComPtr<IBaseFilter> middle = FilterAcross(source->OutputPin());
    ASSERT_TRUE(middle);
    EXPECT_EQ(FilterAcross(sink->InputPin()), middle);
    EXPECT_EQ(FilterCount(), 3);

    // The notify callback hears of the completion the stream's end brings.
    struct Heard {
        std::mutex lock;
        std::condition_variable changed;
        int count = 0;
    } heard;
    // The lambda captures nothing, so it can be passed as a plain function pointer, and the test's
    // state travels through the context argument.
    events->SetNotifyCallback(
        [](void* context) {
            auto* h = static_cast<Heard*>(context);
            {
                std::lock_guard guard(h->lock);
                ++h->count;
            }
            h->changed.notify_all();
        },
        &heard);
    ASSERT_EQ(control->Run(), S_OK);
    {
        std::unique_lock guard(heard.lock);
        // The predicate is tested before sleeping, so a callback that came before this line still
        // counts. It asks for at least one call, not exactly one.
        EXPECT_TRUE(heard.changed.wait_for(guard, std::chrono::seconds(10), [&] { return heard.count >= 1; }));
    }
    LONG code = 0;
    // The callback has already been heard, so the completion must be there without any waiting.
    EXPECT_EQ(events->WaitForCompletion(0, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(control->Stop(), S_OK);
    // The graph belongs to the fixture and outlives heard, a local of this test. Clearing the
    // callback keeps the graph from calling back into a destroyed object.
    events->SetNotifyCallback(nullptr, nullptr);
}

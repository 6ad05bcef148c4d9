// The source base classes: pin list, the one-entry type list, buffer negotiation, the delivery loop.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/graph/GraphClasses.h"
#include "tests/fakes/TestSinkFilter.h"
#include "tests/fakes/TestSourceFilter.h"

namespace {
// The test sources are built with (8, 2) to match this 8x2 type. The equality tests compare
// against it byte for byte, so the two must change together.
MediaType SourceType() { return MediaType::Video(MEDIASUBTYPE_YUY2, FOURCC_YUY2, 16, 8, 2, 400000); }

// A source whose pins are left for the filter to delete; each pin counts its destruction.
class LeftPinsSource final : public CSource {
public:
    // Joins the filter's pin list through the CSourceStream constructor. The pin is used for the
    // list's ownership and for a connection that fails, so it fills no samples.
    class Pin final : public CSourceStream {
    public:
        Pin(HRESULT* phr, LeftPinsSource* filter, LPCWSTR name, int* destroyed)
            : CSourceStream(L"pin", phr, filter, name), m_destroyed(destroyed)
        {
        }
        ~Pin() override { ++*m_destroyed; }
        HRESULT FillBuffer(IMediaSample*) override { return S_FALSE; }
        HRESULT GetMediaType(AM_MEDIA_TYPE* type) override
        {
            // CopyMediaType duplicates the format block too, so the caller's copy stays valid
            // after the local type is destroyed.
            MediaType mt = SourceType();
            return CopyMediaType(type, &mt.get());
        }
        using CSourceStream::GetMediaType;
        // Failing here makes a connection attempt break off during buffer negotiation, which
        // AnUnusablePinRefusesToConnect relies on.
        HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return E_FAIL; }

    private:
        // Points at a counter in the test, which must outlive the pin because the destructor
        // writes through it.
        int* m_destroyed;
    };

    explicit LeftPinsSource(int* destroyed) : CSource(L"left pins", CLSID_TestSource)
    {
        // Starting from a failure code means that S_OK after the first pin must have been written
        // by its constructor.
        HRESULT hr = E_FAIL;
        // Owned by the filter's pin list from here on.
        new Pin(&hr, this, L"A", destroyed);
        EXPECT_EQ(hr, S_OK);
        new Pin(&hr, this, L"B", destroyed);
        EXPECT_EQ(hr, S_OK);
    }
};

// Holds one graph with a source and a sink. Connecting is left to the test, because the sink's
// requirements and the source's script have to be set before the pins negotiate or the graph runs.
class SourceGraph : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterGraphClasses();
        ASSERT_EQ(
            CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.put_void()),
            S_OK);
        // Control and events are further interfaces of the same graph object, so they act on the
        // filters added below.
        ASSERT_EQ(graph.As(control), S_OK);
        ASSERT_EQ(graph.As(events), S_OK);
        graph->AddFilter(source.get(), L"Source");
        graph->AddFilter(sink.get(), L"Sink");
    }
    // ConnectDirect puts no other filter in between, and the null type leaves the choice of media
    // type to the two pins.
    void Connect() { ASSERT_EQ(graph->ConnectDirect(source->OutputPin(), sink->InputPin(), nullptr), S_OK); }

    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(8, 2);
    ComPtr<TestSinkFilter> sink = MakeCom<TestSinkFilter>();
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEventEx> events;
};
} // namespace

TEST(SourceStream, PinsJoinTheListWhenBuiltAndTheFilterDeletesThoseLeft)
{
    int destroyed = 0;
    {
        // The inner scope releases the filter before the counter is read. The counter is declared
        // outside, so the pin destructors still have somewhere to write.
        ComPtr<LeftPinsSource> filter = MakeCom<LeftPinsSource>(&destroyed);
        ASSERT_EQ(filter->GetPinCount(), 2);
        EXPECT_EQ(filter->GetPin(0)->Name(), L"A");
        EXPECT_EQ(filter->GetPin(1)->Name(), L"B");
        EXPECT_EQ(filter->GetPin(2), nullptr);
        ComPtr<IPin> found;
        ASSERT_EQ(filter->FindPin(L"B", found.put()), S_OK);
        EXPECT_EQ(found.get(), static_cast<IPin*>(filter->GetPin(1)));
        EXPECT_EQ(filter->FindPin(L"C", found.put()), VFW_E_NOT_FOUND);
    }
    // The test deletes neither pin itself, so a count of 2 shows that the filter deleted both,
    // once each.
    EXPECT_EQ(destroyed, 2);

    // A pin its filter deletes first leaves the list.
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(8, 2);
    EXPECT_EQ(source->GetPinCount(), 1);
    // The cast matters: the list holds CBasePin pointers, and the comparison has to be made on
    // that base of the stream object.
    EXPECT_EQ(source->GetPin(0), static_cast<CBasePin*>(&source->Stream()));
}

struct PositionCase {
    int position;
    HRESULT status;
};

class MediaTypePositions : public testing::TestWithParam<PositionCase> {};

TEST_P(MediaTypePositions, OnlyPositionZeroHoldsTheType)
{
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(8, 2);
    MediaType mt;
    EXPECT_EQ(source->Stream().GetMediaType(GetParam().position, &mt), GetParam().status);
    // The type is compared only on S_OK, since the other rows expect no type to be filled in.
    if (GetParam().status == S_OK) {
        EXPECT_TRUE(MediaTypesEqual(mt.get(), SourceType().get()));
    }
}

// VFW_S_NO_MORE_ITEMS is a success code, so the exact status is compared; a SUCCEEDED test could
// not tell position 1 from position 0.
INSTANTIATE_TEST_SUITE_P(Positions, MediaTypePositions,
                         testing::Values(PositionCase{0, S_OK}, PositionCase{1, VFW_S_NO_MORE_ITEMS},
                                         PositionCase{7, VFW_S_NO_MORE_ITEMS}, PositionCase{-1, E_INVALIDARG}));

TEST(SourceStream, EnumeratesExactlyOneType)
{
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(8, 2);
    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(source->OutputPin()->EnumMediaTypes(types.put()), S_OK);
    AM_MEDIA_TYPE* got[2] = {};
    ULONG fetched = 0;
    // Asking for two and getting one yields S_FALSE, the enumerator's way of saying that it
    // returned fewer than requested.
    EXPECT_EQ(types->Next(2, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_TRUE(MediaTypesEqual(*got[0], SourceType().get()));
    DeleteMediaType(got[0]);
}

// apply is a plain function pointer, so the lambdas in the table cannot capture anything.
struct EqualityCase {
    const char* change;
    void (*apply)(AM_MEDIA_TYPE&);
    HRESULT accepted;
};

class MediaTypeEquality : public testing::TestWithParam<EqualityCase> {};

TEST_P(MediaTypeEquality, AcceptsOnlyTheWholeType)
{
    ComPtr<TestSourceFilter> source = MakeCom<TestSourceFilter>(8, 2);
    // The proposal begins as the exact type and gets one change, so a refusal can be traced to
    // that change.
    MediaType proposed = SourceType();
    GetParam().apply(proposed.get());
    EXPECT_EQ(source->OutputPin()->QueryAccept(&proposed.get()), GetParam().accepted) << GetParam().change;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MediaTypeEquality,
    testing::Values(EqualityCase{"none", [](AM_MEDIA_TYPE&) {}, S_OK},
                    EqualityCase{"sample size (not compared)", [](AM_MEDIA_TYPE& mt) { mt.lSampleSize = 1; }, S_OK},
                    EqualityCase{"major type", [](AM_MEDIA_TYPE& mt) { mt.majortype = GUID_NULL; }, S_FALSE},
                    EqualityCase{"subtype", [](AM_MEDIA_TYPE& mt) { mt.subtype = MEDIASUBTYPE_UYVY; }, S_FALSE},
                    EqualityCase{"format type", [](AM_MEDIA_TYPE& mt) { mt.formattype = FORMAT_None; }, S_FALSE},
                    EqualityCase{"one format byte",
                                 [](AM_MEDIA_TYPE& mt) {
                                     // Height -2 describes the same number of rows as 2, so the
                                     // refusal shows that the format block is compared as it
                                     // stands and not by frame size.
                                     reinterpret_cast<VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader.biHeight = -2;
                                 },
                                 S_FALSE},
                    EqualityCase{"last format byte", [](AM_MEDIA_TYPE& mt) { mt.pbFormat[mt.cbFormat - 1] ^= 1; },
                                 S_FALSE},
                    EqualityCase{"format length", [](AM_MEDIA_TYPE& mt) { mt.cbFormat -= 1; }, S_FALSE}));

// downstream is what the sink asks for and offered is what DecideBufferSize should then receive.
// With has false, the sink's requirements are left unset.
struct RequirementsCase {
    bool has;
    ALLOCATOR_PROPERTIES downstream;
    ALLOCATOR_PROPERTIES offered;
};

class BufferNegotiation : public SourceGraph, public testing::WithParamInterface<RequirementsCase> {};

TEST_P(BufferNegotiation, DecideBufferSizeIsHandedTheDownstreamRequest)
{
    // This has to happen before Connect, because the buffers are negotiated while the pins
    // connect.
    if (GetParam().has)
        sink->requirements = GetParam().downstream;
    Connect();
    const ALLOCATOR_PROPERTIES& got = source->Stream().offered;
    const ALLOCATOR_PROPERTIES& want = GetParam().offered;
    EXPECT_EQ(source->Stream().decideCalls, 1);
    EXPECT_EQ(got.cBuffers, want.cBuffers);
    EXPECT_EQ(got.cbBuffer, want.cbBuffer);
    EXPECT_EQ(got.cbAlign, want.cbAlign);
    EXPECT_EQ(got.cbPrefix, want.cbPrefix);
    // The allocator both use is the one the sink handed out and was told of.
    EXPECT_EQ(source->Stream().Allocator(), sink->Input().Allocator());
}

// Without a request the source sees zeros and an alignment of 1. A requested alignment of 0 also
// becomes 1, so {2, 0, 0, 0} arrives as {2, 0, 1, 0}, while nonzero values pass unchanged.
INSTANTIATE_TEST_SUITE_P(Requests, BufferNegotiation,
                         testing::Values(RequirementsCase{false, {}, {0, 0, 1, 0}},
                                         RequirementsCase{true, {3, 5000, 16, 8}, {3, 5000, 16, 8}},
                                         RequirementsCase{true, {2, 0, 0, 0}, {2, 0, 1, 0}}));

TEST_F(SourceGraph, DeliversEachFilledSampleAsItWasFilled)
{
    Connect();
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(sink->WaitForSamples(4));
    ASSERT_EQ(control->Stop(), S_OK);
    // The count is read after Stop, so that it belongs to the same last sample as the length and
    // byte checked next.
    const int received = sink->Received();
    EXPECT_EQ(sink->LastLength(), 8 * 2 * 2);
    // The first byte is expected to carry the sample's index modulo 256. After 5 samples it is 4,
    // and after 257 it is back to 0.
    EXPECT_EQ(sink->LastFirstByte(), static_cast<BYTE>((received - 1) & 0xFF));
    EXPECT_TRUE(source->Stream().initialisedOnThread.load());
}

struct LoopCase {
    const char* name;
    HRESULT fillAtThird; // what FillBuffer returns for the third sample (S_OK: deliver it)
    int refuseFrom;      // sink refuses from this index (-1: never)
    int delivered;
    bool endOfStream;
    LONG completion; // event WaitForCompletion reports (0: none)
    HRESULT loopStatus;
};

class DeliveryLoop : public SourceGraph, public testing::WithParamInterface<LoopCase> {};

TEST_P(DeliveryLoop, EndsAsTheFillOrTheDeliveryDecides)
{
    const LoopCase& c = GetParam();
    // Index 2 is the third sample, where the case decides the outcome; the two before it succeed.
    // The script is set before Run because the streaming thread calls it.
    source->Stream().script = [&c](IMediaSample* sample, int index) -> HRESULT {
        sample->SetActualDataLength(4);
        return index == 2 ? c.fillAtThird : S_OK;
    };
    sink->refuseFrom = c.refuseFrom;
    Connect();
    ASSERT_EQ(control->Run(), S_OK);
    HRESULT status = S_OK;
    // Waiting for the loop to return makes the counters below final, as they are updated while
    // streaming.
    ASSERT_TRUE(source->Stream().WaitLoopEnded(&status));
    EXPECT_EQ(status, c.loopStatus);
    EXPECT_EQ(sink->Received(), c.delivered);
    // The loop stops at the third fill in the three cases, whether the fill or the sink ended it.
    EXPECT_EQ(source->Stream().filled.load(), 3);

    LONG code = 0;
    if (c.completion != 0) {
        ASSERT_EQ(events->WaitForCompletion(10000, &code), S_OK);
        EXPECT_EQ(code, c.completion);
        LONG_PTR p1 = 0;
        LONG_PTR p2 = 0;
        ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
        EXPECT_EQ(code, c.completion);
        // EC_ERRORABORT carries the failing HRESULT as its first parameter, so the code from
        // FillBuffer must come through unchanged.
        if (code == EC_ERRORABORT) {
            EXPECT_EQ(static_cast<HRESULT>(p1), c.fillAtThird);
        }
    } else {
        // The loop has returned, and what it posts it posts before returning.
        EXPECT_EQ(events->WaitForCompletion(0, &code), E_ABORT);
    }
    if (c.endOfStream) {
        EXPECT_TRUE(sink->WaitForEndOfStream());
    }
    // The count is checked again after Stop to show that stopping delivers nothing more.
    ASSERT_EQ(control->Stop(), S_OK);
    EXPECT_EQ(sink->Received(), c.delivered);
}

// A refused sample still counts as received, hence 3 in the first row. A refusal ends the loop
// quietly with S_OK, while an error both sends the end of the stream and posts EC_ERRORABORT.
INSTANTIATE_TEST_SUITE_P(Outcomes, DeliveryLoop,
                         testing::Values(LoopCase{"refused delivery", S_OK, 2, 3, false, 0, S_OK},
                                         LoopCase{"end of stream", S_FALSE, -1, 2, true, EC_COMPLETE, S_OK},
                                         LoopCase{"error", E_ACCESSDENIED, -1, 2, true, EC_ERRORABORT, E_ACCESSDENIED}),
                         [](const testing::TestParamInfo<LoopCase>& row) {
                             // Test names may not contain spaces, so "end of stream" becomes
                             // "end_of_stream".
                             std::string name = row.param.name;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

TEST_F(SourceGraph, AnUnusablePinRefusesToConnect)
{
    // A pin that cannot size its buffers fails the connection, and neither side stays connected.
    int destroyed = 0;
    ComPtr<LeftPinsSource> broken = MakeCom<LeftPinsSource>(&destroyed);
    // The graph takes its own reference to the filter, and the graph belongs to the fixture, which
    // outlives the locals of this test.
    graph->AddFilter(broken.get(), L"Broken");
    EXPECT_TRUE(FAILED(graph->ConnectDirect(broken->GetPin(0), sink->InputPin(), nullptr)));
    EXPECT_FALSE(broken->GetPin(0)->IsConnected());
    EXPECT_FALSE(sink->Input().IsConnected());
    graph->RemoveFilter(broken.get()); // its pins count into this frame
}

// The interfaces of the media graph: filters, pins, allocators, samples, the graph and its events.
#pragma once

#include <cstdint>

#include "platform/media/com/Unknown.h"
#include "platform/media/com/Variant.h"
#include "platform/media/graph/MediaType.h"

using LONG_PTR = std::intptr_t;

struct IPin;
struct IEnumPins;
struct IEnumMediaTypes;
struct IFilterGraph;
struct IReferenceClock;
struct IMemAllocator;
struct IMediaSample;

enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };
using OAFilterState = LONG;

inline constexpr int MAX_FILTER_NAME = 128;
inline constexpr int MAX_PIN_NAME = 128;
inline constexpr DWORD INFINITE = 0xFFFFFFFFu;

// The filter's name in its graph and a reference to that graph (null when in none); the
// receiver releases pGraph.
struct FILTER_INFO {
    wchar_t achName[MAX_FILTER_NAME];
    IFilterGraph* pGraph;
};

// The pin's filter (a reference the receiver releases), direction and name.
struct PIN_INFO {
    struct IBaseFilter* pFilter;
    PIN_DIRECTION dir;
    wchar_t achName[MAX_PIN_NAME];
};

struct ALLOCATOR_PROPERTIES {
    LONG cBuffers;
    LONG cbBuffer;
    LONG cbAlign;
    LONG cbPrefix;
};

struct IPersist : IUnknown {
    static constexpr IID kIid = MakeGuid("10EB2E14-7180-4C5D-A4A8-80A69F9A7AC3");
    using BaseInterface = IUnknown;
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

struct IReferenceClock : IUnknown {
    static constexpr IID kIid = MakeGuid("B645DD4D-C34E-4144-A7C2-C483606CA08A");
    using BaseInterface = IUnknown;
    // Current time in 100 ns units, rising monotonically.
    virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;
};

struct IMediaFilter : IPersist {
    static constexpr IID kIid = MakeGuid("CC72EFED-E8AA-4976-A738-FF627492B9C0");
    using BaseInterface = IPersist;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    // start: the clock time that stream time 0 stands for.
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    virtual HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) = 0;
    virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
    // Hands out a reference to the clock, or null.
    virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;
};

struct IBaseFilter : IMediaFilter {
    static constexpr IID kIid = MakeGuid("97FD6F55-97CB-45FC-853A-1224C550336B");
    using BaseInterface = IMediaFilter;
    virtual HRESULT EnumPins(IEnumPins** pins) = 0;
    virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
    // Called by the graph on AddFilter (graph and name) and RemoveFilter (both null). The
    // filter keeps no reference to the graph, which owns the filter.
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) = 0;
};

struct IEnumPins : IUnknown {
    static constexpr IID kIid = MakeGuid("9AF0499C-9608-4E96-BB7C-C8CF77932B96");
    using BaseInterface = IUnknown;
    // Hands out up to count pin references; S_FALSE when fewer than count were left.
    virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumPins** copy) = 0;
};

struct IEnumMediaTypes : IUnknown {
    static constexpr IID kIid = MakeGuid("B06CC747-D3D9-4C8A-A217-60BA331B6986");
    using BaseInterface = IUnknown;
    // Hands out up to count new records (free each with DeleteMediaType); S_FALSE when fewer
    // than count were left.
    virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMediaTypes** copy) = 0;
};

struct IPin : IUnknown {
    static constexpr IID kIid = MakeGuid("FD07FB0D-0AEC-46F5-B40E-2EAF35C6D42C");
    using BaseInterface = IUnknown;
    // Output pins: connect to receiver, with the given type or (null or partial) any agreed one.
    virtual HRESULT Connect(IPin* receiver, const AM_MEDIA_TYPE* type) = 0;
    // Input pins: accept a connection from connector with exactly this type.
    virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT Disconnect() = 0;
    // Hands out a reference to the peer; VFW_E_NOT_CONNECTED when there is none.
    virtual HRESULT ConnectedTo(IPin** peer) = 0;
    // Copies the connection's type into *type (the caller frees its content).
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* direction) = 0;
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes** types) = 0;
    virtual HRESULT EndOfStream() = 0;
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;
};

struct IMediaSample : IUnknown {
    static constexpr IID kIid = MakeGuid("C935A97F-C4E4-45D7-BFD2-172906C8D51B");
    using BaseInterface = IUnknown;
    virtual HRESULT GetPointer(BYTE** buffer) = 0;
    virtual LONG GetSize() = 0;
    // VFW_E_SAMPLE_TIME_NOT_SET when no time was set.
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    // Null start clears the times.
    virtual HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    virtual HRESULT IsSyncPoint() = 0;
    virtual HRESULT SetSyncPoint(BOOL sync) = 0;
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetPreroll(BOOL preroll) = 0;
    virtual LONG GetActualDataLength() = 0;
    virtual HRESULT SetActualDataLength(LONG length) = 0;
    // S_FALSE and null when the type did not change since the last sample.
    virtual HRESULT GetMediaType(AM_MEDIA_TYPE** type) = 0;
    virtual HRESULT SetMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT IsDiscontinuity() = 0;
    virtual HRESULT SetDiscontinuity(BOOL discontinuity) = 0;
    virtual HRESULT GetMediaTime(std::int64_t* start, std::int64_t* stop) = 0;
    virtual HRESULT SetMediaTime(std::int64_t* start, std::int64_t* stop) = 0;
};

inline constexpr DWORD AM_GBF_NOWAIT = 4;

struct IMemAllocator : IUnknown {
    static constexpr IID kIid = MakeGuid("E190433A-81D9-44A2-B4E2-1F2579B16AC1");
    using BaseInterface = IUnknown;
    virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
    virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) = 0;
    // Commit makes the pool; Decommit wakes every waiter and frees it once all samples are back.
    virtual HRESULT Commit() = 0;
    virtual HRESULT Decommit() = 0;
    // Hands out a sample reference; the sample goes back to the pool on its last Release.
    // VFW_E_NOT_COMMITTED when not committed; with AM_GBF_NOWAIT, VFW_E_TIMEOUT when no sample
    // is free. A handed-out sample's actual data length is its whole size.
    virtual HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) = 0;
    virtual HRESULT ReleaseBuffer(IMediaSample* sample) = 0;
};

struct IMemInputPin : IUnknown {
    static constexpr IID kIid = MakeGuid("E26ED89F-C796-43E3-8020-E19B732D529D");
    using BaseInterface = IUnknown;
    virtual HRESULT GetAllocator(IMemAllocator** allocator) = 0;
    virtual HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) = 0;
    // E_NOTIMPL when the pin has no requirements.
    virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) = 0;
    // Runs on the streaming thread of the upstream pin.
    virtual HRESULT Receive(IMediaSample* sample) = 0;
    virtual HRESULT ReceiveCanBlock() = 0;
};

struct IFilterGraph : IUnknown {
    static constexpr IID kIid = MakeGuid("8AB3E582-33B0-4AD5-BEF5-6C84E4B613AB");
    using BaseInterface = IUnknown;
    // Keeps a reference to the filter and names it (a unique name is made when name is null or taken).
    virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) = 0;
    virtual HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT Disconnect(IPin* pin) = 0;
    virtual HRESULT SetDefaultSyncSource() = 0;
};

struct IGraphBuilder : IFilterGraph {
    static constexpr IID kIid = MakeGuid("FE86CF26-810E-4E83-8C45-ADC719F40024");
    using BaseInterface = IFilterGraph;
    // Connects output to input, inserting converters where the two do not meet.
    virtual HRESULT Connect(IPin* output, IPin* input) = 0;
    // Connects output onward until the stream is rendered (see the graph manager).
    virtual HRESULT Render(IPin* output) = 0;
};

struct IMediaControl : IUnknown {
    static constexpr IID kIid = MakeGuid("E6707F30-02D1-4C10-8DF9-906CB3FD00C1");
    using BaseInterface = IUnknown;
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    // Returns once every streaming thread has left the filters.
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG msTimeout, OAFilterState* state) = 0;
    virtual HRESULT StopWhenReady() = 0;
};

// Event codes.
inline constexpr LONG EC_COMPLETE = 0x01;
inline constexpr LONG EC_USERABORT = 0x02;
inline constexpr LONG EC_ERRORABORT = 0x03;
inline constexpr LONG EC_DEVICE_LOST = 0x1F;

struct IMediaEvent : IUnknown {
    static constexpr IID kIid = MakeGuid("22522491-785E-4433-97D9-34AEB578B3D8");
    using BaseInterface = IUnknown;
    // Takes the oldest event; E_ABORT when none came within msTimeout.
    virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) = 0;
    // Waits for EC_COMPLETE, EC_ERRORABORT or EC_USERABORT; E_ABORT on time-out.
    virtual HRESULT WaitForCompletion(LONG msTimeout, LONG* code) = 0;
    virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

// Called on whichever thread queues an event; it must only post to the thread that handles it.
using EventNotifyFn = void (*)(void* context);

struct IMediaEventEx : IMediaEvent {
    static constexpr IID kIid = MakeGuid("8C88FEF8-2B55-44D6-A50D-24A3862781C8");
    using BaseInterface = IMediaEvent;
    virtual HRESULT SetNotifyCallback(EventNotifyFn notify, void* context) = 0;
};

// What filters use to put events on their graph's queue; the graph gives it.
struct IMediaEventSink : IUnknown {
    static constexpr IID kIid = MakeGuid("E0F0A6C2-21B4-4C0E-9C8B-4C1E5A0B7D11");
    using BaseInterface = IUnknown;
    virtual HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

struct IAMStreamConfig : IUnknown {
    static constexpr IID kIid = MakeGuid("EB817D1E-B514-4989-B087-3600420004AB");
    using BaseInterface = IUnknown;
    // The type used at the next connection.
    virtual HRESULT SetFormat(AM_MEDIA_TYPE* type) = 0;
    // Hands out a new record (DeleteMediaType).
    virtual HRESULT GetFormat(AM_MEDIA_TYPE** type) = 0;
    virtual HRESULT GetNumberOfCapabilities(int* count, int* size) = 0;
    // Hands out a new record (DeleteMediaType); caps may be null.
    virtual HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) = 0;
};

struct CAUUID {
    ULONG cElems;
    GUID* pElems; // CoTaskMemAlloc'd; the receiver frees it with CoTaskMemFree
};

struct ISpecifyPropertyPages : IUnknown {
    static constexpr IID kIid = MakeGuid("1E58CEF8-8BEF-44E1-B86C-AF982173436B");
    using BaseInterface = IUnknown;
    virtual HRESULT GetPages(CAUUID* pages) = 0;
};

struct Quality {
    int Type;
    LONG Proportion;
    REFERENCE_TIME Late;
    REFERENCE_TIME TimeStamp;
};

struct IQualityControl : IUnknown {
    static constexpr IID kIid = MakeGuid("09744F58-061F-422A-BE9B-3521AF5D6BB7");
    using BaseInterface = IUnknown;
    virtual HRESULT Notify(IBaseFilter* self, Quality q) = 0;
    virtual HRESULT SetSink(IQualityControl* sink) = 0;
};

struct IAMovieSetup : IUnknown {
    static constexpr IID kIid = MakeGuid("CE613978-C3DA-4383-93DE-48139D062367");
    using BaseInterface = IUnknown;
    virtual HRESULT Register() = 0;
    virtual HRESULT Unregister() = 0;
};

inline constexpr IID IID_IBaseFilter = IBaseFilter::kIid;
inline constexpr IID IID_IPin = IPin::kIid;
inline constexpr IID IID_IGraphBuilder = IGraphBuilder::kIid;
inline constexpr IID IID_IFilterGraph = IFilterGraph::kIid;
inline constexpr IID IID_IMediaControl = IMediaControl::kIid;
inline constexpr IID IID_IMediaEventEx = IMediaEventEx::kIid;
inline constexpr IID IID_IAMStreamConfig = IAMStreamConfig::kIid;
inline constexpr IID IID_ISpecifyPropertyPages = ISpecifyPropertyPages::kIid;
inline constexpr IID IID_IMemInputPin = IMemInputPin::kIid;

inline constexpr CLSID CLSID_FilterGraph = MakeGuid("32E061B4-A737-415D-BDBB-C2B0490EEBE7");
inline constexpr CLSID CLSID_MemoryAllocator = MakeGuid("31B62F6C-9AE5-476C-A4CC-AF89E217E407");
// The renderer Render inserts when nothing in the graph takes the stream.
inline constexpr CLSID CLSID_VideoRenderer = MakeGuid("ABF63D60-E3F7-4A74-A9F4-7072B6A23404");

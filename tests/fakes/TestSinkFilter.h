// A renderer-like filter for tests: one input pin that takes chosen subtypes, counts samples and
// records them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/BaseFilter.h"
#include "platform/media/graph/BaseInputPin.h"

inline constexpr CLSID CLSID_TestSink = MakeGuid("6A4E39A2-7F0B-4C55-9D2E-0B1C2D3E4F51");

// A copy of what one sample carried.
struct ReceivedSample {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    std::vector<BYTE> bytes;
};

// End of stream queues EC_COMPLETE on the graph, as a renderer does. Waits are bounded so a
// failing test ends; they wait on events, never on time.
class TestSinkFilter final : public CBaseFilter {
public:
    class Pin final : public CBaseInputPin {
    public:
        Pin(TestSinkFilter* filter, HRESULT* phr);
        HRESULT CheckMediaType(const MediaType* type) override;
        HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
        HRESULT Receive(IMediaSample* sample) override;
        HRESULT EndOfStream() override;
        HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;

    private:
        TestSinkFilter* m_sink;
    };

    // accepted: the subtypes taken (empty: any).
    explicit TestSinkFilter(std::vector<GUID> accepted = {});

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? m_pin.get() : nullptr; }
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;

    IPin* InputPin() { return m_pin.get(); }
    Pin& Input() { return *m_pin; }

    // Set before connecting or running.
    std::optional<ALLOCATOR_PROPERTIES> requirements;
    int refuseFrom = -1;                 // Receive answers S_FALSE from this sample index on (-1: never)
    bool holdSamples = false;            // keep a reference to every sample (starves the pool)
    bool refuseForeignAllocator = false; // take only the allocator the pin itself handed out
    bool copySamples = false;            // keep a copy of every sample taken (Samples()); off for free-running streams
    std::vector<std::string>* stateLog = nullptr; // "name:Stop" etc. appended on state changes
    std::string logName = "sink";

    bool WaitForSamples(int count);
    bool WaitForEndOfStream();
    int Received();
    LONG LastLength();
    BYTE* LastPointer();
    BYTE LastFirstByte();
    // The copies kept since the start, in order of arrival (with copySamples).
    std::vector<ReceivedSample> Samples();
    int ReceivedWhileStopped() const { return m_whileStopped.load(); }
    void ReleaseHeld();

private:
    ~TestSinkFilter() override;
    void Log(const char* what);

    CCritSec m_lock;
    std::unique_ptr<Pin> m_pin;
    std::vector<GUID> m_accepted;

    std::mutex m_dataLock;
    std::condition_variable m_changed;
    int m_received = 0;
    bool m_endOfStream = false;
    LONG m_lastLength = -1;
    BYTE* m_lastPointer = nullptr;
    BYTE m_lastFirstByte = 0;
    std::vector<ComPtr<IMediaSample>> m_held;
    std::vector<ReceivedSample> m_samples;
    std::atomic<int> m_whileStopped{0};
};

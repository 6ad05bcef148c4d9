// A source filter for graph tests: one CSourceStream pin with a scripted FillBuffer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/filters/Source.h"
#include "platform/media/filters/SourceStream.h"

inline constexpr CLSID CLSID_TestSource = MakeGuid("6A4E39A2-7F0B-4C55-9D2E-0B1C2D3E4F50");

// The pin offers one YUY2 type of the given size. By default FillBuffer writes the sample's
// index into every byte, stamps times 0, 1, 2... frames and returns S_OK; tests replace the
// script to end or abort the stream or change the length.
class TestSourceFilter final : public CSource {
public:
    class Pin final : public CSourceStream {
    public:
        Pin(HRESULT* phr, TestSourceFilter* filter, LONG width, LONG height);

        HRESULT FillBuffer(IMediaSample* sample) override;
        HRESULT GetMediaType(AM_MEDIA_TYPE* type) override;
        using CSourceStream::GetMediaType;
        HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
        HRESULT Notify(IBaseFilter* self, Quality q) override;
        HRESULT DoBufferProcessingLoop() override;

        // Called for each sample with its index from 0; set before the graph runs.
        std::function<HRESULT(IMediaSample*, int)> script;
        LONG buffersWanted = 2;
        ALLOCATOR_PROPERTIES offered{}; // what DecideBufferSize was handed
        int decideCalls = 0;
        std::atomic<int> filled{0};
        std::atomic<bool> initialisedOnThread{false};

        // Waits (bounded, for a failing test) until the delivery loop has returned; its status.
        bool WaitLoopEnded(HRESULT* status);
        LONG FrameBytes() const { return m_width * m_height * 2; }

    private:
        LONG m_width;
        LONG m_height;
        std::mutex m_lock;
        std::condition_variable m_ended;
        bool m_loopEnded = false;
        HRESULT m_loopStatus = S_OK;
    };

    TestSourceFilter(LONG width, LONG height);
    Pin& Stream() { return *m_pin; }
    IPin* OutputPin() { return m_pin.get(); }

    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    std::vector<std::string>* stateLog = nullptr; // "name:Stop" etc. appended on state changes
    std::string logName = "source";

private:
    ~TestSourceFilter() override;
    std::unique_ptr<Pin> m_pin;
};

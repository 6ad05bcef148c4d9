// A sink filter for capture tests: takes any video type and records every sample it receives.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/graph/BaseFilter.h"
#include "platform/media/graph/BaseInputPin.h"

struct ReceivedSample {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    std::vector<BYTE> bytes;
};

class CaptureSinkPin;

struct CaptureSinkLock {
    CCritSec m_csFilter;
};

class CaptureSink final : private CaptureSinkLock, public CBaseFilter {
public:
    // Takes any video, or only video of one subtype (as a renderer that takes one layout).
    explicit CaptureSink(const GUID& only = GUID_NULL);

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;
    IPin* Pin();

    // Waits (on the condition variable, bounded so a fault fails instead of hanging) until
    // count samples arrived; false if they did not.
    bool WaitForSamples(std::size_t count);
    std::vector<ReceivedSample> Samples();
    void Record(IMediaSample* sample);
    const GUID& Only() const { return m_only; }

private:
    ~CaptureSink() override;

    GUID m_only;
    std::unique_ptr<CaptureSinkPin> m_pin;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<ReceivedSample> m_samples;
};

// A sink filter for converter tests: takes the types a test allows and keeps what it receives.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/graph/BaseFilter.h"
#include "platform/media/graph/BaseInputPin.h"

class FrameSinkPin;

struct FrameSinkLock {
    CCritSec m_csFilter;
};

struct SinkFrame {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    std::vector<BYTE> bytes;
};

class FrameSink final : private FrameSinkLock, public CBaseFilter {
public:
    // Takes only video of this subtype.
    explicit FrameSink(const GUID& subtype);

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;
    IPin* Pin();
    std::vector<SinkFrame> Frames();
    void Record(IMediaSample* sample);

private:
    ~FrameSink() override;
    std::unique_ptr<FrameSinkPin> m_pin;
    std::mutex m_lock;
    std::vector<SinkFrame> m_frames;
};

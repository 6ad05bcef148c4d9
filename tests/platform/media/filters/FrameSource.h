// A source filter for converter tests: offers one type and delivers the frames a test gives it.
#pragma once

#include <memory>
#include <vector>

#include "platform/media/graph/BaseFilter.h"
#include "platform/media/graph/BaseOutputPin.h"

class FrameSourcePin;

struct FrameSourceLock {
    CCritSec m_csFilter;
};

class FrameSource final : private FrameSourceLock, public CBaseFilter {
public:
    explicit FrameSource(const MediaType& type);

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;
    IPin* Pin();
    // Delivers one frame stamped start (on the calling thread); the receiver's status.
    HRESULT Push(const std::vector<BYTE>& frame, REFERENCE_TIME start);

private:
    ~FrameSource() override;
    std::unique_ptr<FrameSourcePin> m_pin;
};

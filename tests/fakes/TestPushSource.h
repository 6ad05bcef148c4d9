// A source filter whose one pin delivers, on the calling thread, the frames a test pushes.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/media/graph/BaseFilter.h"
#include "platform/media/graph/BaseOutputPin.h"

class TestPushSourcePin;

// The pin offers and takes only the type it was made with; its buffers hold a frame of that
// type or 1 MiB, whichever is more (room for a compressed frame).
class TestPushSource final : public CBaseFilter {
public:
    explicit TestPushSource(const MediaType& type);

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;
    IPin* OutputPin();

    // Connects straight to a filter's first pin with the source's type.
    HRESULT ConnectTo(IBaseFilter* downstream);
    // Delivers one frame as a sync point, stamped from start to stop (stop defaults to one frame
    // period of the type later) or unstamped without a start; the receiver's status.
    // E_INVALIDARG for a frame larger than a buffer.
    HRESULT Push(const std::vector<BYTE>& frame, std::optional<REFERENCE_TIME> start = std::nullopt,
                 std::optional<REFERENCE_TIME> stop = std::nullopt);
    HRESULT PushEndOfStream();

private:
    ~TestPushSource() override;

    CCritSec m_lock;
    std::unique_ptr<TestPushSourcePin> m_pin;
};

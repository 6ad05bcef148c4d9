// A one-pin source filter that feeds renderers in the tests.
#pragma once

#include <memory>
#include <vector>

#include "platform/media/graph/BaseFilter.h"
#include "platform/media/graph/BaseOutputPin.h"
#include "platform/media/render/VideoFormat.h"

class TestVideoOutputPin;

class TestVideoSource final : public CBaseFilter {
public:
    explicit TestVideoSource(const VideoFormat& format);

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;
    IPin* OutputPin();

    // The media type offered for the format.
    static MediaType TypeOf(const VideoFormat& format);
    // Connects straight to a renderer's input pin.
    HRESULT ConnectTo(IBaseFilter* renderer);
    // Sends one frame (bytes as given), with a start time or none, ending 40 ms later unless
    // stop says when; the receiver's status.
    HRESULT Send(const std::vector<BYTE>& frame, const REFERENCE_TIME* start = nullptr,
                 const REFERENCE_TIME* stop = nullptr);
    HRESULT SendEndOfStream();

private:
    ~TestVideoSource() override;

    CCritSec m_lock;
    VideoFormat m_format;
    std::unique_ptr<TestVideoOutputPin> m_pin;
};

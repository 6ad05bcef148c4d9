// The one input pin of a video renderer.
#pragma once

#include "platform/media/graph/BaseInputPin.h"

class VideoRenderer;

// Takes YUY2 and planar 4:2:0 video; hands every sample to its renderer on the upstream
// streaming thread.
class VideoRendererInputPin final : public CBaseInputPin {
public:
    VideoRendererInputPin(VideoRenderer* renderer, CCritSec* lock, HRESULT* phr);

    HRESULT CheckMediaType(const MediaType* type) override;
    HRESULT SetMediaType(const MediaType* type) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

private:
    VideoRenderer* m_renderer;
};

// The input pin of a transform filter: takes what the filter's CheckInputType allows.
#pragma once

#include "platform/media/graph/BaseInputPin.h"

class CTransformFilter;

class CTransformInputPin final : public CBaseInputPin {
public:
    CTransformInputPin(CTransformFilter* filter, CCritSec* lock);

    HRESULT CheckMediaType(const MediaType* type) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

private:
    CTransformFilter* m_transform;
};

// CColorConverter: converts the YUV and RGB layouts cameras deliver into YUY2, I420/IYUV or YV12.
#pragma once

#include "platform/media/filters/TransformFilter.h"
#include "platform/media/filters/VideoFrameConverter.h"

inline constexpr CLSID CLSID_ColorConverter = MakeGuid("5D8A3F41-2C6B-4E9D-B7A0-1F3E8C4D9A62");

// Input: YUY2, UYVY, NV12, I420/IYUV, YV12, RGB24, RGB32 (FORMAT_VideoInfo). Output, in order of
// preference: YUY2, I420, IYUV, YV12 of the same size, other than the input's own layout.
class CColorConverter final : public CTransformFilter {
public:
    CColorConverter();

    HRESULT CheckInputType(const MediaType& in) override;
    HRESULT CheckTransform(const MediaType& in, const MediaType& out) override;
    HRESULT GetOutputType(const MediaType& in, int position, MediaType* out) override;
    HRESULT SetTypes(const MediaType& in, const MediaType& out) override;
    // A frame shorter than its type says is dropped.
    HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

private:
    ~CColorConverter() override = default;
    VideoFrameConverter m_converter;
};

// Makes CLSID_ColorConverter creatable and offers it to Render.
void RegisterColorConverter();

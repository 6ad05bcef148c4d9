// CMjpegDecoder: decodes Motion JPEG frames into YUY2, I420/IYUV or YV12.
#pragma once

#include <memory>
#include <vector>

#include "platform/media/filters/TransformFilter.h"
#include "platform/media/filters/VideoFrameConverter.h"

inline constexpr CLSID CLSID_MjpegDecoder = MakeGuid("5D8A3F42-2C6B-4E9D-B7A0-1F3E8C4D9A62");

// Input: MJPG (FORMAT_VideoInfo). Output, in order of preference: YUY2, I420, IYUV, YV12 of the
// same size. A frame that does not decode, or whose size is not the stream's, is dropped with
// a debug line; the stream goes on.
class CMjpegDecoder final : public CTransformFilter {
public:
    CMjpegDecoder();

    HRESULT CheckInputType(const MediaType& in) override;
    HRESULT CheckTransform(const MediaType& in, const MediaType& out) override;
    HRESULT GetOutputType(const MediaType& in, int position, MediaType* out) override;
    HRESULT SetTypes(const MediaType& in, const MediaType& out) override;
    HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

private:
    ~CMjpegDecoder() override;

    struct Decompressor;
    std::unique_ptr<Decompressor> m_jpeg;
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_decoded; // one BGRX frame, sized at connection
    VideoFrameConverter m_converter;
};

// Makes CLSID_MjpegDecoder creatable and offers it to Render.
void RegisterMjpegDecoder();

// CMjpegDecoder: decodes Motion JPEG frames into YUY2, I420/IYUV or YV12.
#pragma once

#include "platform/media/filters/JpegFrameDecoder.h"
#include "platform/media/filters/TransformFilter.h"

inline constexpr CLSID CLSID_MjpegDecoder = MakeGuid("5D8A3F42-2C6B-4E9D-B7A0-1F3E8C4D9A62");

// Input: MJPG (FORMAT_VideoInfo). Output, in order of preference: YUY2, I420, IYUV, YV12 of the
// same size. A frame that does not decode, is damaged or truncated, or whose size is not the
// stream's, is dropped, never delivered half drawn; the stream goes on. One debug line tells of
// each run of dropped frames.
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

    // Runs on the streaming thread: the first drop of a run writes the line.
    void Dropped(const char* why);

    JpegFrameDecoder m_jpeg;
    bool m_dropping = false;
};

// Makes CLSID_MjpegDecoder creatable and offers it to Render.
void RegisterMjpegDecoder();

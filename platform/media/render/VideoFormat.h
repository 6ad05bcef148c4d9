// The layout and size of the frames a renderer receives.
#pragma once

#include <cstddef>

#include "platform/media/graph/MediaType.h"
#include "platform/media/graph/PixelFormats.h"

// A frame layout the renderers draw: packed YUY2 or planar 4:2:0 (I420/IYUV, YV12).
struct VideoFormat {
    DWORD fourcc = 0;
    LONG width = 0;
    LONG height = 0;

    // The pixel-format table's entry: YUY2, or planar 4:2:0 in YV12's chroma order or in I420's.
    const PixelFormatInfo& Layout() const;
    // Bytes of one whole frame (4:2:0 chroma planes round up for odd sizes).
    std::size_t FrameBytes() const;
    bool IsPlanar() const { return fourcc != FOURCC_YUY2; }
    bool IsValid() const { return fourcc != 0 && width > 0 && height > 0; }
    friend bool operator==(const VideoFormat&, const VideoFormat&) = default;

    // The format of a video type the renderers accept; false (and nothing written) otherwise.
    static bool FromMediaType(const AM_MEDIA_TYPE& mt, VideoFormat* format);
};

// The planes of one frame in memory, chroma in U then V order whatever the layout.
struct FramePlanes {
    const BYTE* y = nullptr; // or the packed YUY2 data
    const BYTE* u = nullptr;
    const BYTE* v = nullptr;
    int yStride = 0;
    int uvStride = 0;

    // Points into a frame of the format; false when length is shorter than a frame.
    static bool Locate(const VideoFormat& format, const BYTE* data, std::size_t length, FramePlanes* planes);
};

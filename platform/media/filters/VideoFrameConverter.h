// Conversion of one video frame between the layouts cameras deliver and those renderers take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/media/graph/MediaType.h"
#include "platform/media/graph/PixelFormats.h"

enum class FrameLayout { YUY2, UYVY, NV12, I420, YV12, RGB24, RGB32 };

// Prepared once per connection (the scratch memory too), then converts frame after frame
// without allocating. YUV is BT.601 limited range; RGB is the bitmap kind (B, G, R order,
// bottom-up unless the height is negative).
class VideoFrameConverter {
public:
    // The layout of a media type's subtype (IYUV is I420); none for others.
    static std::optional<FrameLayout> LayoutOf(const GUID& subtype);
    // The layout's entry in the pixel-format table: its planes, strides and frame size.
    static const PixelFormatInfo& InfoOf(FrameLayout layout);
    static bool IsTarget(FrameLayout layout);

    // Sets the conversion up; false for a pair it cannot convert or a bad size.
    bool Prepare(FrameLayout from, FrameLayout to, int width, int height, bool sourceBottomUp);
    // Bytes of one frame of the source and of the target.
    std::size_t SourceBytes() const { return m_sourceBytes; }
    std::size_t TargetBytes() const { return m_targetBytes; }
    // Converts one frame; false when the source is shorter than a frame or the target too small.
    bool Convert(const std::uint8_t* source, std::size_t sourceBytes, std::uint8_t* target, std::size_t targetBytes);

private:
    // Where the planes of a frame lie, worked out once per connection: offsets of the first plane
    // (or the packed data), of Cb and of Cr (NV12: both its interleaved plane), and the strides
    // of the first plane and of the chroma.
    struct Planes {
        std::size_t y = 0;
        std::size_t u = 0;
        std::size_t v = 0;
        int yStride = 0;
        int cStride = 0;
    };
    static Planes PlanesOf(const PixelFormatInfo& layout, int width, int height);

    FrameLayout m_from = FrameLayout::YUY2;
    FrameLayout m_to = FrameLayout::YUY2;
    int m_width = 0;
    int m_height = 0;
    bool m_bottomUp = false;
    std::size_t m_sourceBytes = 0;
    std::size_t m_targetBytes = 0;
    Planes m_sourcePlanes;
    Planes m_targetPlanes;
    // The scratch memory as a planar 4:2:2 frame (a 4:2:0 one in its planes' first rows), or as
    // a band of RGB32 and 4:2:2 rows for the RGB conversions.
    std::vector<std::uint8_t> m_scratch;
    Planes m_scratchPlanes;
};

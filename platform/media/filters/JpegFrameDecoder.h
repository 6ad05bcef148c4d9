// Decodes one JPEG frame of a known size into YUY2 or planar 4:2:0, refusing damaged frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/filters/VideoFrameConverter.h"

// Camera JPEGs are YCbCr 4:2:2 or 4:2:0: those are decoded as raw planes a strip at a time
// (16 rows) and each strip is packed into the target while it is still in the cache, with no
// colour conversion. Any other JPEG goes through BGRX and the frame converter.
// A frame is refused when it does not decode, when its size is not the one prepared, and when
// the decoder warns of damage (truncated or corrupt data), since its picture would show the
// damage; padding bytes before a marker, which some cameras always send, are no damage.
class JpegFrameDecoder {
public:
    JpegFrameDecoder();
    ~JpegFrameDecoder();
    JpegFrameDecoder(const JpegFrameDecoder&) = delete;
    JpegFrameDecoder& operator=(const JpegFrameDecoder&) = delete;

    // Sets the frame size and the target (YUY2, I420 or YV12) and makes the scratch memory;
    // false for another target or a bad size.
    bool Prepare(int width, int height, FrameLayout target);
    // Bytes of one target frame.
    std::size_t TargetBytes() const { return m_targetBytes; }

    // Decodes jpeg into target, allocating nothing. False, with why (a text owned by the decoder,
    // valid until the next call), when the frame is refused; target may then be partly written.
    bool Decode(const std::uint8_t* jpeg, std::size_t bytes, std::uint8_t* target, std::size_t targetBytes,
                const char** why);

private:
    struct Session;
    bool DecodeRaw(std::uint8_t* target);
    bool DecodeThroughRgb(std::uint8_t* target, std::size_t targetBytes);
    // Writes rows [row, row + rows) of the target from the strip held in the scratch planes.
    void PackStrip(std::uint8_t* target, int row, int rows, bool chromaFullHeight);

    std::unique_ptr<Session> m_session;
    int m_width = 0;
    int m_height = 0;
    FrameLayout m_target = FrameLayout::YUY2;
    std::size_t m_targetBytes = 0;
    // One strip of raw planes: 16 rows of luma, 16 rows of each chroma plane at half width.
    int m_lumaStride = 0;
    int m_chromaStride = 0;
    std::vector<std::uint8_t> m_strip;
    // The whole frame as BGRX, for JPEGs of other layouts.
    std::vector<std::uint8_t> m_rgb;
    VideoFrameConverter m_fromRgb;
};

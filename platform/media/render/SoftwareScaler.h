// Software conversion of YUV frames to 32-bit BGRX pixels, cropped and scaled.
#pragma once

#include <vector>

#include "platform/media/render/BilinearScaler.h"
#include "platform/media/render/VideoFormat.h"

// Converts the source rectangle of a frame (BT.601 limited range) and scales it smoothly
// into a caller's buffer. Keeps one intermediate picture and the scaler's rows, which grow
// only when a size does, so converting a stream of frames allocates nothing per frame.
class SoftwareScaler {
public:
    // Writes width x height pixels at dst (stride in bytes); false when the frame is shorter
    // than its format says or a size is empty. Pixels are B, G, R, 0xFF in memory order.
    bool Convert(const VideoFormat& format, const BYTE* data, std::size_t length, const RECT& source, BYTE* dst,
                 int dstStride, int width, int height);

private:
    std::vector<BYTE> m_converted;
    BilinearScaler m_bilinear;
};

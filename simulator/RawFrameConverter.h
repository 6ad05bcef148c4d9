// Conversion of one raw YV12, IYUV, Y800 or YUY2 frame to packed YUY2.
#pragma once

#include <cstdint>

#include "simulator/RawFrameLayout.h"

// Writes the frame at source (layout.FrameSize() bytes) to destination as packed YUY2:
// layout.Yuy2RowBytes() a row, height rows (layout.Yuy2Size() in all). Each pixel pair takes the
// chroma of its 2 x 2 block; an odd last pixel pairs with a copy of itself as the row's padding.
// Y800 gives chroma 128, YUY2 is copied unchanged. Allocates nothing.
void ConvertRawFrameToYUY2(std::uint8_t* destination, const std::uint8_t* source, const RawFrameLayout& layout);

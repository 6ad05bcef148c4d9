// The frame grabber's hot kernel: whole rows of packed YUY2 split into planar luma and chroma.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/media/graph/PixelFormats.h"

namespace yuy2_rows {
// Bytes of one row: whole pixel pairs, so an odd width's row ends with a padding pixel.
constexpr std::size_t RowBytes(std::size_t width) { return PixelFormatInfo::Of(PixelFormat::YUY2).Stride(width, 0); }

// Converts rows rows of RowBytes(width) bytes each at source. Every row gives width luma bytes
// (an odd last pixel its luma only); each odd row (1, 3, ...) also gives the Cb and Cr of its
// width / 2 whole pairs to cb and cr, one after the other. Allocates nothing.
void ConvertRows(const std::uint8_t* source, std::size_t width, std::size_t rows, std::uint8_t* luma, std::uint8_t* cb,
                 std::uint8_t* cr);
} // namespace yuy2_rows

// Bilinear scaling of 32-bit pixels through rows the scaler keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Scales a 4-byte-per-pixel picture with the YUV library's bilinear filter, pixel for pixel
// what its ARGBScale gives, but without its per-call row buffers: the filtered paths run the
// library's row kernels through rows kept here, which grow only when a larger size comes.
// The paths that need no rows (integer steps, unscaled width) are the library's own.
class BilinearScaler {
public:
    // Writes dstWidth x dstHeight pixels at dst (strides in bytes); false when a size is empty
    // or the source is larger than the library scales (32768 pixels a side).
    bool Scale(const std::uint8_t* src, int srcStride, int srcWidth, int srcHeight, std::uint8_t* dst, int dstStride,
               int dstWidth, int dstHeight);

private:
    // Where the source point of the first pixel starts and how far it moves per pixel and per
    // row, in 16.16 fixed point, and whether the filter blends rows or only columns.
    struct Steps {
        int x = 0;
        int y = 0;
        int dx = 0;
        int dy = 0;
        bool blendsRows = true;
    };

    // Target taller than the source: columns filtered into two kept rows, then blended.
    void ScaleUp(const std::uint8_t* src, int srcStride, int srcWidth, int srcHeight, std::uint8_t* dst, int dstStride,
                 int dstWidth, int dstHeight, const Steps& steps);
    // Otherwise: the two source rows blended into a kept row, then its columns filtered.
    void ScaleDown(const std::uint8_t* src, int srcStride, int srcWidth, int srcHeight, std::uint8_t* dst,
                   int dstStride, int dstWidth, int dstHeight, const Steps& steps);
    // At least bytes of row memory, 64-byte aligned for the vector kernels.
    std::uint8_t* Rows(std::size_t bytes);

    std::vector<std::uint8_t> m_rows;
};

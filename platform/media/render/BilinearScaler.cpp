// The YUV library's bilinear scaling, stepped here over its row kernels and rows kept here.
#include "platform/media/render/BilinearScaler.h"

#include <algorithm>
#include <memory>

#include <libyuv/cpu_id.h>
#include <libyuv/row.h>
#include <libyuv/scale_argb.h>
#include <libyuv/scale_row.h>

namespace {
// The library scales nothing larger than this a side.
constexpr int kLargestSide = 32768;
constexpr int kOne = 1 << 16; // 1.0 in the library's 16.16 fixed point

using InterpolateRows = void (*)(std::uint8_t* dst, const std::uint8_t* src, std::ptrdiff_t srcStride, int bytes,
                                 int fraction);
using FilterColumns = void (*)(std::uint8_t* dst, const std::uint8_t* src, int dstWidth, int x, int dx);

// The row blend the library's ARGB scaler runs for a row of this many bytes: its widest
// vector kernel the CPU has, in the whole-blocks form when the row is whole blocks (the
// other form gives the same bytes, finishing the row through a block of its own).
InterpolateRows PickInterpolate([[maybe_unused]] int bytes)
{
    InterpolateRows pick = libyuv::InterpolateRow_C;
#if defined(HAS_INTERPOLATEROW_SSSE3)
    if (libyuv::TestCpuFlag(libyuv::kCpuHasSSSE3))
        pick = bytes % 16 == 0 ? libyuv::InterpolateRow_SSSE3 : libyuv::InterpolateRow_Any_SSSE3;
#endif
#if defined(HAS_INTERPOLATEROW_AVX2)
    if (libyuv::TestCpuFlag(libyuv::kCpuHasAVX2))
        pick = bytes % 32 == 0 ? libyuv::InterpolateRow_AVX2 : libyuv::InterpolateRow_Any_AVX2;
#endif
#if defined(HAS_INTERPOLATEROW_NEON)
    if (libyuv::TestCpuFlag(libyuv::kCpuHasNEON))
        pick = bytes % 16 == 0 ? libyuv::InterpolateRow_NEON : libyuv::InterpolateRow_Any_NEON;
#endif
    return pick;
}

// The column filter the library runs for a source this wide: the vector kernel below its
// 32768-pixel limit of 16.16 positions, past it the kernel with 64-bit positions.
FilterColumns PickFilterColumns(int srcWidth, [[maybe_unused]] int dstWidth)
{
    if (srcWidth >= kLargestSide)
        return libyuv::ScaleARGBFilterCols64_C;
    FilterColumns pick = libyuv::ScaleARGBFilterCols_C;
#if defined(HAS_SCALEARGBFILTERCOLS_SSSE3)
    if (libyuv::TestCpuFlag(libyuv::kCpuHasSSSE3))
        pick = libyuv::ScaleARGBFilterCols_SSSE3;
#endif
#if defined(HAS_SCALEARGBFILTERCOLS_NEON)
    if (libyuv::TestCpuFlag(libyuv::kCpuHasNEON))
        pick = dstWidth % 4 == 0 ? libyuv::ScaleARGBFilterCols_NEON : libyuv::ScaleARGBFilterCols_Any_NEON;
#endif
    return pick;
}

// Whether ARGBScale takes one of its row-buffered filtered paths for these steps. Integer
// steps that are even both ways take its halving or even-step path; odd both ways, or a
// zero step (one pixel across), turn filtering off; an unscaled width starting on a whole
// pixel takes its vertical-only path. None of those needs rows; every other filtered step does.
bool FiltersThroughRows(libyuv::FilterMode filter, int x, int dx, int dy)
{
    if (((dx | dy) & (kOne - 1)) == 0) {
        if (dx == 0 || dy == 0)
            return false;
        const bool dxOdd = (dx & kOne) != 0;
        const bool dyOdd = (dy & kOne) != 0;
        if (dxOdd == dyOdd)
            return false;
    }
    if (dx == kOne && (x & (kOne - 1)) == 0)
        return false;
    return filter != libyuv::kFilterNone;
}

// The source row position of target row j: the library steps it and holds it on the last
// row once past it.
int RowPosition(int y, int dy, int j, int lastRow)
{
    return static_cast<int>(std::min<std::int64_t>(y + static_cast<std::int64_t>(j) * dy, std::int64_t{lastRow} << 16));
}
} // namespace

bool BilinearScaler::Scale(const std::uint8_t* src, int srcStride, int srcWidth, int srcHeight, std::uint8_t* dst,
                           int dstStride, int dstWidth, int dstHeight)
{
    if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || srcWidth > kLargestSide || srcHeight > kLargestSide ||
        dstWidth <= 0 || dstHeight <= 0)
        return false;
    const libyuv::FilterMode filter = libyuv::ScaleFilterReduce(srcWidth, srcHeight, dstWidth, dstHeight,
                                                                libyuv::kFilterBilinear);
    Steps steps;
    libyuv::ScaleSlope(srcWidth, srcHeight, dstWidth, dstHeight, filter, &steps.x, &steps.y, &steps.dx, &steps.dy);
    if (!FiltersThroughRows(filter, steps.x, steps.dx, steps.dy))
        return libyuv::ARGBScale(src, srcStride, srcWidth, srcHeight, dst, dstStride, dstWidth, dstHeight,
                                 libyuv::kFilterBilinear) == 0;
    steps.blendsRows = filter != libyuv::kFilterLinear;
    if (steps.dy < kOne)
        ScaleUp(src, srcStride, srcWidth, srcHeight, dst, dstStride, dstWidth, dstHeight, steps);
    else
        ScaleDown(src, srcStride, srcWidth, srcHeight, dst, dstStride, dstWidth, dstHeight, steps);
    return true;
}

void BilinearScaler::ScaleUp(const std::uint8_t* src, int srcStride, int srcWidth, int srcHeight, std::uint8_t* dst,
                             int dstStride, int dstWidth, int dstHeight, const Steps& steps)
{
    const int rowBytes = dstWidth * 4;
    const std::ptrdiff_t slotBytes = (rowBytes + 31) & ~31;
    std::uint8_t* slots = Rows(static_cast<std::size_t>(slotBytes) * 2);
    const InterpolateRows interpolate = PickInterpolate(rowBytes);
    const FilterColumns filterColumns = PickFilterColumns(srcWidth, dstWidth);
    // A source row's filtered columns go to the slot of its parity, so the two rows a target
    // row blends never share one, and each source row is filtered once as the rows move down.
    int held[2] = {-1, -1};
    auto filtered = [&](int row) {
        std::uint8_t* slot = slots + (row & 1) * slotBytes;
        if (held[row & 1] != row) {
            filterColumns(slot, src + static_cast<std::ptrdiff_t>(row) * srcStride, dstWidth, steps.x, steps.dx);
            held[row & 1] = row;
        }
        return slot;
    };
    for (int j = 0; j < dstHeight; ++j) {
        const int y = RowPosition(steps.y, steps.dy, j, srcHeight - 1);
        const int fraction = steps.blendsRows ? (y >> 8) & 255 : 0;
        const std::uint8_t* upper = filtered(y >> 16);
        // Only the last row's position has no fraction, so a blended row always has one below.
        const std::uint8_t* lower = fraction ? filtered((y >> 16) + 1) : upper;
        interpolate(dst + static_cast<std::ptrdiff_t>(j) * dstStride, upper, lower - upper, rowBytes, fraction);
    }
}

void BilinearScaler::ScaleDown(const std::uint8_t* src, int srcStride, int srcWidth, int srcHeight, std::uint8_t* dst,
                               int dstStride, int dstWidth, int dstHeight, const Steps& steps)
{
    // Rows are blended over the columns the filter reads only: from the first, down to a
    // multiple of four, to one past the last pair, up to a multiple of four, within the row.
    const std::int64_t lastX = steps.x + static_cast<std::int64_t>(dstWidth - 1) * steps.dx;
    const int left = static_cast<int>(steps.x >> 16) & ~3;
    const int right = static_cast<int>(std::min<std::int64_t>(((lastX >> 16) + 5) & ~3, srcWidth));
    const int blendBytes = (right - left) * 4;
    const int x = steps.x - (left << 16);
    const std::uint8_t* from = src + static_cast<std::ptrdiff_t>(left) * 4;
    const FilterColumns filterColumns = PickFilterColumns(srcWidth, dstWidth);
    const InterpolateRows interpolate = PickInterpolate(blendBytes);
    // The vector column filter reads pixel pairs: a pixel to spare past the blended ones.
    std::uint8_t* blended = steps.blendsRows ? Rows(static_cast<std::size_t>(blendBytes) + 16) : nullptr;
    for (int j = 0; j < dstHeight; ++j) {
        const int y = RowPosition(steps.y, steps.dy, j, srcHeight - 1);
        const std::uint8_t* upper = from + static_cast<std::ptrdiff_t>(y >> 16) * srcStride;
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(j) * dstStride;
        if (blended) {
            interpolate(blended, upper, srcStride, blendBytes, (y >> 8) & 255);
            filterColumns(out, blended, dstWidth, x, steps.dx);
        } else {
            filterColumns(out, upper, dstWidth, x, steps.dx);
        }
    }
}

std::uint8_t* BilinearScaler::Rows(std::size_t bytes)
{
    constexpr std::size_t kAlignment = 64;
    if (m_rows.size() < bytes + kAlignment)
        m_rows.resize(bytes + kAlignment);
    void* at = m_rows.data();
    std::size_t space = m_rows.size();
    return static_cast<std::uint8_t*>(std::align(kAlignment, bytes, at, space));
}

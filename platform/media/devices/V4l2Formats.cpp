// Format, size and frame-interval enumeration of a V4L2 capture queue.
#include "platform/media/devices/V4l2Formats.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {
// Ties each V4L2 format to its media subtype, compression code and bits per pixel. The planar
// 4:2:0 formats have 12 bits: 8 for brightness and 4 for the two quarter-size colour planes. A
// format without a row here is left out of the lists below.
constexpr std::array<PixelLayout, 10> kLayouts{{
    {V4L2_PIX_FMT_YUYV, MEDIASUBTYPE_YUY2, FOURCC_YUY2, 16, false},
    {V4L2_PIX_FMT_UYVY, MEDIASUBTYPE_UYVY, FOURCC_UYVY, 16, false},
    {V4L2_PIX_FMT_NV12, MEDIASUBTYPE_NV12, FOURCC_NV12, 12, false},
    {V4L2_PIX_FMT_YUV420, MEDIASUBTYPE_I420, FOURCC_I420, 12, false},
    {V4L2_PIX_FMT_YVU420, MEDIASUBTYPE_YV12, FOURCC_YV12, 12, false},
    {V4L2_PIX_FMT_GREY, MEDIASUBTYPE_Y800, FOURCC_Y800, 8, false},
    {V4L2_PIX_FMT_MJPEG, MEDIASUBTYPE_MJPG, FOURCC_MJPG, 24, false},
    {V4L2_PIX_FMT_JPEG, MEDIASUBTYPE_MJPG, FOURCC_MJPG, 24, false},
    // Bitmap byte order is blue, green, red(, unused).
    {V4L2_PIX_FMT_BGR24, MEDIASUBTYPE_RGB24, BI_RGB, 24, true},
    {V4L2_PIX_FMT_XBGR32, MEDIASUBTYPE_RGB32, BI_RGB, 32, true},
}};

// Sizes tried inside a stepwise or continuous range, besides the range's own limits.
// clang-format off
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 12> kCommonSizes{{
    {160, 120}, {176, 144}, {320, 240}, {352, 288}, {640, 360}, {640, 480},
    {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}, {3840, 2160},
}};
// clang-format on

bool OnGrid(std::uint32_t value, std::uint32_t min, std::uint32_t max, std::uint32_t step)
{
    // The range is tested first, so value - min cannot wrap below zero. A step of 0 accepts the
    // whole range. With min 160 and step 32, 352 is on the grid (192 / 32 = 6) and 176 is not.
    return value >= min && value <= max && (step == 0 || (value - min) % step == 0);
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> SizesOf(V4l2Device& device, std::uint32_t pixelFormat)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    v4l2_frmsizeenum size{};
    size.pixel_format = pixelFormat;
    for (size.index = 0; IoctlRetrying(device, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.emplace_back(size.discrete.width, size.discrete.height);
            continue;
        }
        const auto& s = size.stepwise;
        const std::uint32_t stepW = size.type == V4L2_FRMSIZE_TYPE_CONTINUOUS ? 1 : s.step_width;
        const std::uint32_t stepH = size.type == V4L2_FRMSIZE_TYPE_CONTINUOUS ? 1 : s.step_height;
        // The range's own limits are added without a grid test, and the common sizes between them.
        // A range of 160 x 120 to 640 x 480 in steps of 16 x 8 ends up with six sizes once
        // duplicates are gone.
        sizes.emplace_back(s.min_width, s.min_height);
        for (const auto& [w, h] : kCommonSizes)
            if (OnGrid(w, s.min_width, s.max_width, stepW) && OnGrid(h, s.min_height, s.max_height, stepH))
                sizes.emplace_back(w, h);
        sizes.emplace_back(s.max_width, s.max_height);
        break; // a stepwise range is the only entry of its format
    }
    if (sizes.empty()) {
        // A driver without size enumeration offers the size it is set to.
        v4l2_format current{};
        current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The current size counts only if the device is set to the format being asked about;
        // another format's size says nothing about this one.
        if (IoctlRetrying(device, VIDIOC_G_FMT, &current) == 0 && current.fmt.pix.pixelformat == pixelFormat)
            sizes.emplace_back(current.fmt.pix.width, current.fmt.pix.height);
    }
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(), [](const auto& s) { return s.first == 0 || s.second == 0; }),
                sizes.end());
    // Removes duplicates but keeps the order, which sorting would lose. They do occur: a range's
    // limits can also be common sizes.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> unique;
    for (const auto& s : sizes)
        if (std::find(unique.begin(), unique.end(), s) == unique.end())
            unique.push_back(s);
    return unique;
}

// The shortest frame interval of a size: the highest rate the device can give it.
v4l2_fract FastestInterval(V4l2Device& device, std::uint32_t pixelFormat, std::uint32_t width, std::uint32_t height)
{
    // 1/30 is returned when the driver reports no usable interval. The found flag lets the first
    // real interval replace it even when slower, so a camera with only 1/15 gets 1/15.
    v4l2_fract best{1, 30};
    bool found = false;
    v4l2_frmivalenum interval{};
    interval.pixel_format = pixelFormat;
    interval.width = width;
    interval.height = height;
    for (interval.index = 0; IoctlRetrying(device, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index) {
        // A range's minimum is its shortest interval and so its highest rate; its other values
        // need no look.
        const v4l2_fract candidate = interval.type == V4L2_FRMIVAL_TYPE_DISCRETE ? interval.discrete
                                                                                 : interval.stepwise.min;
        if (candidate.numerator == 0 || candidate.denominator == 0)
            continue;
        // Compares fractions by cross-multiplying: 1/60 is shorter than 1/30 because 1 * 30 < 1 *
        // 60. The products of two 32-bit numbers need 64 bits.
        const bool faster = static_cast<std::uint64_t>(candidate.numerator) * best.denominator <
                            static_cast<std::uint64_t>(best.numerator) * candidate.denominator;
        if (!found || faster)
            best = candidate;
        found = true;
        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE)
            break;
    }
    return best;
}
} // namespace

// Also serves as the filter for the listing methods and FormatOf: an empty result means that the
// format is not offered.
std::optional<PixelLayout> V4l2Formats::LayoutOf(std::uint32_t pixelFormat)
{
    for (const auto& layout : kLayouts)
        if (layout.pixelFormat == pixelFormat)
            return layout;
    return std::nullopt;
}

MediaType V4l2Formats::TypeOf(const PixelLayout& layout, std::uint32_t width, std::uint32_t height,
                              std::uint32_t numerator, std::uint32_t denominator)
{
    // Frame time in units of 100 ns, multiplied before dividing to keep precision: 1/30 gives
    // 333,333 and 1001/30000 gives 333,666. A zero denominator gives 0 instead of a division by
    // zero.
    const REFERENCE_TIME frameTime = denominator ? static_cast<REFERENCE_TIME>(10'000'000ll * numerator / denominator)
                                                 : 0;
    MediaType type = MediaType::Video(layout.subtype, layout.compression, layout.bitCount, static_cast<LONG>(width),
                                      static_cast<LONG>(height), frameTime);
    // The JPEG row shares this compression code, so it gets the bound too. Validity is tested
    // first because the format block is written to below.
    if (layout.compression == FOURCC_MJPG && type.IsValid()) {
        // A compressed frame has no fixed size; this bound covers what cameras send.
        auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat);
        // Two bytes per pixel: 1280 x 720 gives 1,843,200. The header and the media type must
        // state the same size, so the second is copied from the first.
        vih->bmiHeader.biSizeImage = width * height * 2;
        type->lSampleSize = vih->bmiHeader.biSizeImage;
    }
    return type;
}

std::vector<V4l2Format> V4l2Formats::Enumerate(V4l2Device& device)
{
    std::vector<V4l2Format> formats;
    v4l2_fmtdesc desc{};
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (desc.index = 0; IoctlRetrying(device, VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index) {
        const auto layout = LayoutOf(desc.pixelformat);
        if (!layout)
            continue;
        // Two pixel formats of one layout (MJPEG and JPEG) would offer the same types twice.
        const bool seen = std::any_of(formats.begin(), formats.end(),
                                      [&](const V4l2Format& f) { return f.layout.subtype == layout->subtype; });
        // Only stored formats count as seen. If MJPEG is listed first but none of its sizes gives
        // a valid type, JPEG still gets its turn.
        if (seen)
            continue;
        // Each size is offered once, at its highest rate; FrameIntervals is the method that lists
        // the other rates.
        for (const auto& [width, height] : SizesOf(device, desc.pixelformat)) {
            const v4l2_fract interval = FastestInterval(device, desc.pixelformat, width, height);
            V4l2Format format{*layout,
                              width,
                              height,
                              interval.numerator,
                              interval.denominator,
                              TypeOf(*layout, width, height, interval.numerator, interval.denominator)};
            if (format.type.IsValid())
                formats.push_back(std::move(format));
        }
    }
    return formats;
}

// Unlike Enumerate, this keeps MJPEG and JPEG as separate entries, because a choice names the
// driver's own format code and not the media subtype.
std::vector<CapturePixelFormat> V4l2Formats::PixelFormats(V4l2Device& device)
{
    std::vector<CapturePixelFormat> formats;
    v4l2_fmtdesc desc{};
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The index limit ends the loop even if a driver never reports the end of its list.
    for (desc.index = 0; IoctlRetrying(device, VIDIOC_ENUM_FMT, &desc) == 0 && desc.index < 256; ++desc.index) {
        if (!LayoutOf(desc.pixelformat))
            continue;
        const char* text = reinterpret_cast<const char*>(desc.description);
        // The description is read only up to its array's size. The two JPEG kinds are marked
        // compressed even when the driver doesn't set the flag.
        formats.push_back({desc.pixelformat, std::string(text, strnlen(text, sizeof desc.description)),
                           (desc.flags & V4L2_FMT_FLAG_COMPRESSED) != 0 || desc.pixelformat == V4L2_PIX_FMT_MJPEG ||
                               desc.pixelformat == V4L2_PIX_FMT_JPEG});
    }
    return formats;
}

// Where SizesOf picks sample sizes from a range, this keeps the range itself, so a caller can
// offer each size on its grid.
CaptureFrameSizes V4l2Formats::FrameSizes(V4l2Device& device, std::uint32_t pixelFormat)
{
    CaptureFrameSizes sizes;
    v4l2_frmsizeenum size{};
    size.pixel_format = pixelFormat;
    for (size.index = 0; IoctlRetrying(device, VIDIOC_ENUM_FRAMESIZES, &size) == 0 && size.index < 1024; ++size.index) {
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            if (size.discrete.width && size.discrete.height)
                sizes.discrete.emplace_back(size.discrete.width, size.discrete.height);
            continue;
        }
        const auto& s = size.stepwise;
        const bool continuous = size.type == V4L2_FRMSIZE_TYPE_CONTINUOUS;
        // A range with a zero minimum or a maximum below its minimum is dropped, and the current
        // format is tried below. Steps are at least 1, so they can be divided by.
        if (s.min_width && s.min_height && s.max_width >= s.min_width && s.max_height >= s.min_height)
            sizes.range = CaptureFrameSizes::Range{
                s.min_width,  s.max_width,  continuous ? 1 : std::max(s.step_width, 1u),
                s.min_height, s.max_height, continuous ? 1 : std::max(s.step_height, 1u)};
        break;
    }
    // Reached also when the driver did list sizes but none was usable.
    if (sizes.discrete.empty() && !sizes.range) {
        v4l2_format current{};
        current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (IoctlRetrying(device, VIDIOC_G_FMT, &current) == 0 && current.fmt.pix.pixelformat == pixelFormat &&
            current.fmt.pix.width && current.fmt.pix.height)
            sizes.discrete.emplace_back(current.fmt.pix.width, current.fmt.pix.height);
    }
    return sizes;
}

std::vector<CaptureInterval> V4l2Formats::FrameIntervals(V4l2Device& device, std::uint32_t pixelFormat,
                                                         std::uint32_t width, std::uint32_t height)
{
    std::vector<CaptureInterval> intervals;
    v4l2_frmivalenum interval{};
    interval.pixel_format = pixelFormat;
    interval.width = width;
    interval.height = height;
    // Drops intervals with a zero part and those already listed, so the limits of a range can be
    // passed in without a check.
    const auto add = [&](std::uint32_t numerator, std::uint32_t denominator) {
        const CaptureInterval found{numerator, denominator};
        if (numerator && denominator && std::find(intervals.begin(), intervals.end(), found) == intervals.end())
            intervals.push_back(found);
    };
    for (interval.index = 0; IoctlRetrying(device, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0 && interval.index < 256;
         ++interval.index) {
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            add(interval.discrete.numerator, interval.discrete.denominator);
            continue;
        }
        // The shortest interval is the highest rate, so min and max swap roles once turned into
        // frames per second.
        const v4l2_fract fastest = interval.stepwise.min;
        const v4l2_fract slowest = interval.stepwise.max;
        add(fastest.numerator, fastest.denominator);
        const double most = fastest.numerator ? static_cast<double>(fastest.denominator) / fastest.numerator : 0;
        const double least = slowest.numerator ? static_cast<double>(slowest.denominator) / slowest.numerator : 0;
        // The comparisons are strict because both limits are added on their own. A range of 1/30
        // to 1/5 gives 30, then 25, 24, 20, 15 and 10, then 5 frames per second.
        for (const std::uint32_t fps : {60u, 50u, 30u, 25u, 24u, 20u, 15u, 10u, 5u, 1u})
            if (fps < most && fps > least)
                add(1, fps);
        add(slowest.numerator, slowest.denominator);
        break;
    }
    // Shortest interval first, so the highest rate leads the list whatever order the driver used.
    std::sort(intervals.begin(), intervals.end(), [](const CaptureInterval& a, const CaptureInterval& b) {
        return static_cast<std::uint64_t>(a.numerator) * b.denominator <
               static_cast<std::uint64_t>(b.numerator) * a.denominator;
    });
    return intervals;
}

std::optional<V4l2Format> V4l2Formats::FormatOf(V4l2Device& device, const CaptureFormatChoice& choice)
{
    const auto layout = LayoutOf(choice.fourcc);
    // A choice may come from an earlier time, so its size is checked against what the driver lists
    // now. The driver is not asked when the format has no layout.
    if (!layout || !FrameSizes(device, choice.fourcc).Contains(choice.width, choice.height))
        return std::nullopt;
    v4l2_fract interval{choice.interval.numerator, choice.interval.denominator};
    // A choice without a usable interval gets the fastest one for its size, as in Enumerate.
    if (interval.numerator == 0 || interval.denominator == 0)
        interval = FastestInterval(device, choice.fourcc, choice.width, choice.height);
    V4l2Format format{*layout,
                      choice.width,
                      choice.height,
                      interval.numerator,
                      interval.denominator,
                      TypeOf(*layout, choice.width, choice.height, interval.numerator, interval.denominator)};
    // TypeOf can give an invalid type; the caller then gets no format, just as for an unknown
    // format or size.
    if (!format.type.IsValid())
        return std::nullopt;
    return format;
}

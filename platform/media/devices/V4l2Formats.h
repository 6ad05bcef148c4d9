// The formats a device can deliver, as the media types its capture pin offers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/media/devices/CaptureFormats.h"
#include "platform/media/devices/V4l2Device.h"
#include "platform/media/graph/MediaType.h"

// How a V4L2 pixel format is described in a media type.
struct PixelLayout {
    std::uint32_t pixelFormat;
    GUID subtype;
    DWORD compression;
    WORD bitCount;
    // Bitmap RGB runs bottom-up, the device top-down: rows are flipped on delivery.
    bool flipRows;
};

// One format, size and fastest frame interval the device offers.
struct V4l2Format {
    PixelLayout layout;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t intervalNumerator = 1;
    std::uint32_t intervalDenominator = 30;
    MediaType type;
};

class V4l2Formats {
public:
    // Every format and size of the capture queue that has a media type, in the driver's order
    // (stepwise and continuous sizes sampled at common resolutions and their limits).
    static std::vector<V4l2Format> Enumerate(V4l2Device& device);
    static std::optional<PixelLayout> LayoutOf(std::uint32_t pixelFormat);
    // What the Capture Format page lists: the pixel formats that have a media type, in the
    // driver's order; a format's sizes as the driver gives them; a size's frame intervals
    // (a range sampled at its limits and common rates), fastest first.
    static std::vector<CapturePixelFormat> PixelFormats(V4l2Device& device);
    static CaptureFrameSizes FrameSizes(V4l2Device& device, std::uint32_t pixelFormat);
    static std::vector<CaptureInterval> FrameIntervals(V4l2Device& device, std::uint32_t pixelFormat,
                                                       std::uint32_t width, std::uint32_t height);
    // The format a choice stands for, as the capture pin offers it; nullopt when the device
    // does not list it (its layout, its size) or it has no media type.
    static std::optional<V4l2Format> FormatOf(V4l2Device& device, const CaptureFormatChoice& choice);
    // The media type of a format and size, at the given frame interval (seconds as a fraction).
    static MediaType TypeOf(const PixelLayout& layout, std::uint32_t width, std::uint32_t height,
                            std::uint32_t numerator, std::uint32_t denominator);
};

// The formats, sizes and frame rates a capture device offers, the one chosen for the camera, and
// the interface through which the Capture Format page reads and stores them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/com/Unknown.h"

// A pixel format as the driver lists it.
struct CapturePixelFormat {
    std::uint32_t fourcc = 0;
    std::string description;
    bool compressed = false;
};

// The frame sizes of one pixel format: a list, or a range with steps (a step of 1 for a
// continuous one).
struct CaptureFrameSizes {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> discrete;
    struct Range {
        std::uint32_t minWidth = 0, maxWidth = 0, stepWidth = 1;
        std::uint32_t minHeight = 0, maxHeight = 0, stepHeight = 1;
    };
    std::optional<Range> range;
    bool Contains(std::uint32_t width, std::uint32_t height) const;
};

// A frame interval in seconds, as a fraction.
struct CaptureInterval {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;
    bool operator==(const CaptureInterval&) const = default;
};

// Format, size and frame interval chosen for a camera; a zero interval leaves the rate to the
// device (its fastest).
struct CaptureFormatChoice {
    std::uint32_t fourcc = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    CaptureInterval interval;
    bool operator==(const CaptureFormatChoice&) const = default;

    // As stored: "YUYV:640x360:1/30"; nullopt for text that does not read so.
    std::string ToText() const;
    static std::optional<CaptureFormatChoice> FromText(const std::string& text);
};

// The four characters of a code, lowest byte first ("YUYV").
std::string FourCCText(std::uint32_t fourcc);
// Frames per second of an interval, 0 for none.
double FramesPerSecond(const CaptureInterval& interval);

// Given by a capture filter; the node stays open while the object lives. UI thread.
struct ICaptureFormats : IUnknown {
    static constexpr IID kIid = MakeGuid("9B4E2F17-6C3A-4D58-A1E0-7F2B5C8D9E31");
    using BaseInterface = IUnknown;
    virtual HRESULT GetPixelFormats(std::vector<CapturePixelFormat>* formats) = 0;
    virtual HRESULT GetFrameSizes(std::uint32_t fourcc, CaptureFrameSizes* sizes) = 0;
    virtual HRESULT GetFrameIntervals(std::uint32_t fourcc, std::uint32_t width, std::uint32_t height,
                                      std::vector<CaptureInterval>* intervals) = 0;
    // The choice stored for the camera: S_FALSE (and *choice cleared) when there is none.
    virtual HRESULT GetChoice(CaptureFormatChoice* choice) = 0;
    // Stores the choice for the camera; the next graph asks the driver for it first.
    virtual HRESULT StoreChoice(const CaptureFormatChoice& choice) = 0;
    // What the device streams now: S_FALSE while the camera plays in no graph.
    virtual HRESULT GetFormatInUse(CaptureFormatChoice* choice) = 0;
};

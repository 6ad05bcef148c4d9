// The renderers' text overlay and their own counts, asked of a renderer filter by its owner.
#pragma once

#include <cstdint>

#include <QString>

#include "platform/media/com/Unknown.h"

// Totals of one renderer since its input was connected.
struct RendererStatistics {
    std::uint64_t framesReceived = 0; // samples that reached the renderer's input
    std::uint64_t framesShown = 0;    // frames the drawing path put on the screen
    std::uint64_t framesDropped = 0;  // frames overtaken by a newer one, or with nowhere to go
    std::uint64_t framesLate = 0;     // samples that came more than a frame period after their time
};

struct IVideoOverlay : IUnknown {
    static constexpr IID kIid = MakeGuid("5C0E7A14-93B2-4D6F-A8E1-2F7B3C9D4E18");
    using BaseInterface = IUnknown;
    // UI thread: lays the text out once (lines on a translucent band) and draws it over the
    // top left of the picture from then on; an empty text takes the band away.
    virtual HRESULT SetOverlayText(const QString& text) = 0;
    // Any thread: the counts so far.
    virtual HRESULT GetRendererStatistics(RendererStatistics* statistics) = 0;
};

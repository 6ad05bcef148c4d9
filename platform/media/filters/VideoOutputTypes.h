// The output types converters offer: the layouts renderers take, at the input's size and frame time.
#pragma once

#include "platform/media/filters/VideoFrameConverter.h"
#include "platform/media/graph/MediaType.h"

class VideoOutputTypes {
public:
    // Output type by position (YUY2, I420, IYUV, YV12), skipping the layout given as skip;
    // VFW_S_NO_MORE_ITEMS past the end.
    static HRESULT Get(const VIDEOINFOHEADER& in, int position, std::optional<FrameLayout> skip, MediaType* out);
    // Whether out is one of those types for this input: a target layout of the same size.
    static bool Matches(const VIDEOINFOHEADER& in, const AM_MEDIA_TYPE& out);
};

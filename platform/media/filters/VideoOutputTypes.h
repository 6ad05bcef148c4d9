// The types the video converters take and offer: pictures of a real size in, the layouts renderers take out.
#pragma once

#include "platform/media/filters/VideoFrameConverter.h"
#include "platform/media/graph/MediaType.h"

class VideoOutputTypes {
public:
    // The picture format of a converter's input: that of a video type with a VIDEOINFOHEADER of
    // a positive width and a row count; null for any other type.
    static const VIDEOINFOHEADER* PictureOf(const MediaType& in);
    // Output type by position (YUY2, I420, IYUV, YV12), skipping the layout given as skip;
    // VFW_S_NO_MORE_ITEMS past the end.
    static HRESULT Get(const VIDEOINFOHEADER& in, int position, std::optional<FrameLayout> skip, MediaType* out);
    // The same for a connected input type; VFW_S_NO_MORE_ITEMS when it has no video format.
    static HRESULT Get(const MediaType& in, int position, std::optional<FrameLayout> skip, MediaType* out);
    // Whether out is one of those types for this input: a target layout of the same size.
    static bool Matches(const VIDEOINFOHEADER& in, const AM_MEDIA_TYPE& out);
};

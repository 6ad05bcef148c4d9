// Finding a pixel layout by what a media type calls it.
#include "platform/media/graph/PixelFormats.h"

const PixelFormatInfo* PixelFormatInfo::FromCompression(DWORD compression, WORD bitCount)
{
    if (compression != BI_RGB && compression != BI_BITFIELDS) {
        // Not 0 here (that is BI_RGB), so an entry without an alias never matches by its alias.
        for (const PixelFormatInfo& info : pixel_formats_detail::kTable)
            if (!info.bitmap && (info.compression == compression || info.aliasFourCC == compression))
                return &info;
        return nullptr;
    }
    // A bitmap's layout depends on its bit count alone: bit fields only move the colours, so a
    // depth without an entry of its own compression takes the other's.
    const PixelFormatInfo* sameDepth = nullptr;
    for (const PixelFormatInfo& info : pixel_formats_detail::kTable) {
        if (!info.bitmap || info.bitCount != bitCount)
            continue;
        if (info.compression == compression)
            return &info;
        if (!sameDepth)
            sameDepth = &info;
    }
    return sameDepth;
}

const PixelFormatInfo* PixelFormatInfo::FromSubtype(const GUID& subtype)
{
    for (const PixelFormatInfo& info : pixel_formats_detail::kTable) {
        if (info.subtype == subtype || (info.aliasFourCC != 0 && SubtypeFromFourCC(info.aliasFourCC) == subtype))
            return &info;
    }
    return nullptr;
}

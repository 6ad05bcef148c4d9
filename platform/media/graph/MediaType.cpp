// Media type records: copying, freeing, comparing.
#include "platform/media/graph/MediaType.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/graph/PixelFormats.h"

// Manages ownership of media type records, whose format block and pUnk are held separately from
// the record itself. The free functions allocate and free with the COM task allocator and count
// references on pUnk; the MediaType class wraps them, so its copies are deep, its moves leave an
// empty record behind and its destructor frees the content. Video fills a whole record through
// AllocFormatBuffer and FrameBytes. A format block put into a record must come from
// CoTaskMemAlloc, because FreeMediaType hands it to CoTaskMemFree.
void FreeMediaType(AM_MEDIA_TYPE& mt)
{
    if (mt.pbFormat) {
        CoTaskMemFree(mt.pbFormat);
        // Cleared pointers make a second call harmless, as when the destructor runs after Clear.
        mt.pbFormat = nullptr;
    }
    mt.cbFormat = 0;
    if (mt.pUnk) {
        mt.pUnk->Release();
        mt.pUnk = nullptr;
    }
}

void DeleteMediaType(AM_MEDIA_TYPE* mt)
{
    if (!mt)
        return;
    FreeMediaType(*mt);
    // The record goes last, since it holds the pointers FreeMediaType needs.
    CoTaskMemFree(mt);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source)
{
    if (!target || !source)
        return E_POINTER;
    *target = *source;
    // The bitwise copy shares the source's block; dropping that pointer keeps two records from
    // freeing one block.
    target->pbFormat = nullptr;
    if (source->cbFormat != 0 && source->pbFormat) {
        target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
        if (!target->pbFormat) {
            target->cbFormat = 0;
            // No reference has been taken yet, so the copied pUnk must not stay where a later free
            // would release it.
            target->pUnk = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    } else {
        target->cbFormat = 0;
    }
    if (target->pUnk)
        target->pUnk->AddRef();
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source)
{
    auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!mt)
        return nullptr;
    // A failed copy owns nothing, and with a null source the new record was never even written, so
    // only its raw memory is freed.
    if (FAILED(CopyMediaType(mt, source))) {
        CoTaskMemFree(mt);
        return nullptr;
    }
    return mt;
}

BYTE* AllocFormatBuffer(AM_MEDIA_TYPE& mt, ULONG bytes)
{
    if (mt.pbFormat)
        CoTaskMemFree(mt.pbFormat);
    mt.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(bytes));
    // The old block is gone even when allocation fails, so the length drops to 0 to match the null
    // pointer.
    mt.cbFormat = mt.pbFormat ? bytes : 0;
    if (mt.pbFormat)
        std::memset(mt.pbFormat, 0, bytes);
    return mt.pbFormat;
}

bool MediaTypesEqual(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b)
{
    // The flags, sample size and pUnk play no part in the comparison.
    if (!(a.majortype == b.majortype) || !(a.subtype == b.subtype) || !(a.formattype == b.formattype) ||
        a.cbFormat != b.cbFormat)
        return false;
    if (a.cbFormat == 0)
        return true;
    // A length without a block matches only another such record, and memcmp never sees null.
    if (!a.pbFormat || !b.pbFormat)
        return a.pbFormat == b.pbFormat;
    return std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0;
}

const VIDEOINFOHEADER* VideoInfoOf(const AM_MEDIA_TYPE& mt)
{
    // A block longer than the header is accepted; the result points into mt and lasts only as long
    // as its block.
    if (!(mt.formattype == FORMAT_VideoInfo) || mt.cbFormat < sizeof(VIDEOINFOHEADER) || !mt.pbFormat)
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat);
}

MediaType::MediaType() : m_mt{} {}

MediaType::MediaType(const AM_MEDIA_TYPE& source) : m_mt{}
{
    // A constructor returns no error, so a failed copy shows up as an empty record.
    if (FAILED(CopyMediaType(&m_mt, &source)))
        m_mt = AM_MEDIA_TYPE{};
}

MediaType::MediaType(const MediaType& other) : MediaType(other.m_mt) {}

MediaType& MediaType::operator=(const MediaType& other)
{
    if (this != &other) {
        // The old content leaves with the temporary after the swap.
        MediaType copy(other);
        std::swap(m_mt, copy.m_mt);
    }
    return *this;
}

MediaType::MediaType(MediaType&& other) noexcept : m_mt(std::exchange(other.m_mt, AM_MEDIA_TYPE{})) {}

MediaType& MediaType::operator=(MediaType&& other) noexcept
{
    // Clearing first on self-assignment would destroy the content about to be moved.
    if (this != &other) {
        Clear();
        m_mt = std::exchange(other.m_mt, AM_MEDIA_TYPE{});
    }
    return *this;
}

MediaType::~MediaType() { FreeMediaType(m_mt); }

void MediaType::Clear()
{
    FreeMediaType(m_mt);
    // FreeMediaType leaves the identifiers and flags in place; this resets them too.
    m_mt = AM_MEDIA_TYPE{};
}

std::size_t FrameBytes(DWORD compression, LONG width, LONG height, WORD bitCount)
{
    const PixelFormatInfo* info = PixelFormatInfo::FromCompression(compression, bitCount);
    if (!info || width <= 0 || !HasRowCount(height))
        return 0;
    // Top-down and bottom-up frames hold the same bytes.
    const auto rows = static_cast<std::size_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
    // I420 at 5x3 gives 15 luma bytes plus two chroma planes of 3x2, 27 in all; a height of -3
    // gives the same.
    return info->FrameBytes(static_cast<std::size_t>(width), rows);
}

MediaType MediaType::Video(const GUID& subtype, DWORD compression, WORD bitCount, LONG width, LONG height,
                           REFERENCE_TIME avgTimePerFrame)
{
    MediaType type;
    AM_MEDIA_TYPE& mt = type.m_mt;
    mt.majortype = MEDIATYPE_Video;
    mt.subtype = subtype;
    mt.formattype = FORMAT_VideoInfo;
    mt.bFixedSizeSamples = compression != FOURCC_MJPG;
    mt.bTemporalCompression = 0;
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(AllocFormatBuffer(mt, sizeof(VIDEOINFOHEADER)));
    if (!vih)
        return MediaType();
    // This is 0 for MJPG, which has no table entry, so the image size, bit rate and sample size
    // are then 0 as well.
    const std::size_t bytes = FrameBytes(compression, width, height, bitCount);
    vih->AvgTimePerFrame = avgTimePerFrame;
    vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih->bmiHeader.biWidth = width;
    vih->bmiHeader.biHeight = height;
    vih->bmiHeader.biPlanes = 1;
    vih->bmiHeader.biBitCount = bitCount;
    vih->bmiHeader.biCompression = compression;
    vih->bmiHeader.biSizeImage = static_cast<DWORD>(bytes);
    // YUY2 at 640x480 is 614400 bytes; at 400000 units a frame (25 a second) that makes 122880000
    // bits a second. Without a frame time the rate keeps the buffer's zero.
    if (avgTimePerFrame > 0)
        vih->dwBitRate = static_cast<DWORD>(bytes * 8 * 10000000ull / static_cast<std::uint64_t>(avgTimePerFrame));
    mt.lSampleSize = static_cast<ULONG>(bytes);
    return type;
}

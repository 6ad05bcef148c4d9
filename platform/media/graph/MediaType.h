// Media types: the record two pins agree on, its video format blocks and the identifiers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/media/com/Unknown.h"
#include "platform/media/com/Window.h"

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using REFERENCE_TIME = std::int64_t; // 100 ns units

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biCompression) == 16);

struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER) == 88);
static_assert(offsetof(VIDEOINFOHEADER, AvgTimePerFrame) == 40);
static_assert(offsetof(VIDEOINFOHEADER, bmiHeader) == 48);

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_BITFIELDS = 3;

// The record two pins agree on. The format block and pUnk are owned by the record: free them
// with FreeMediaType (or DeleteMediaType for a record from CreateMediaType).
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    GUID formattype;
    IUnknown* pUnk;
    ULONG cbFormat;
    BYTE* pbFormat;
};

constexpr DWORD MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<DWORD>(static_cast<BYTE>(a)) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 8) |
           (static_cast<DWORD>(static_cast<BYTE>(c)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(d)) << 24);
}

// The subtype of a FourCC layout: the code in the first field of the common base identifier.
constexpr GUID SubtypeFromFourCC(DWORD fourcc)
{
    GUID g = MakeGuid("00000000-0000-0010-8000-00AA00389B71");
    g.Data1 = fourcc;
    return g;
}

inline constexpr GUID MEDIATYPE_Video = MakeGuid("73646976-0000-0010-8000-00AA00389B71");
inline constexpr GUID FORMAT_VideoInfo = MakeGuid("05589F80-C356-11CE-BF01-00AA0055595A");
inline constexpr GUID FORMAT_None = MakeGuid("0F6417D6-C318-11D0-A43F-00A0C9223196");

inline constexpr DWORD FOURCC_YUY2 = MakeFourCC('Y', 'U', 'Y', '2');
inline constexpr DWORD FOURCC_UYVY = MakeFourCC('U', 'Y', 'V', 'Y');
inline constexpr DWORD FOURCC_I420 = MakeFourCC('I', '4', '2', '0');
inline constexpr DWORD FOURCC_IYUV = MakeFourCC('I', 'Y', 'U', 'V');
inline constexpr DWORD FOURCC_YV12 = MakeFourCC('Y', 'V', '1', '2');
inline constexpr DWORD FOURCC_NV12 = MakeFourCC('N', 'V', '1', '2');
inline constexpr DWORD FOURCC_Y800 = MakeFourCC('Y', '8', '0', '0');
inline constexpr DWORD FOURCC_I422 = MakeFourCC('I', '4', '2', '2');
inline constexpr DWORD FOURCC_MJPG = MakeFourCC('M', 'J', 'P', 'G');

inline constexpr GUID MEDIASUBTYPE_YUY2 = SubtypeFromFourCC(FOURCC_YUY2);
inline constexpr GUID MEDIASUBTYPE_UYVY = SubtypeFromFourCC(FOURCC_UYVY);
inline constexpr GUID MEDIASUBTYPE_I420 = SubtypeFromFourCC(FOURCC_I420);
inline constexpr GUID MEDIASUBTYPE_IYUV = SubtypeFromFourCC(FOURCC_IYUV);
inline constexpr GUID MEDIASUBTYPE_YV12 = SubtypeFromFourCC(FOURCC_YV12);
inline constexpr GUID MEDIASUBTYPE_NV12 = SubtypeFromFourCC(FOURCC_NV12);
inline constexpr GUID MEDIASUBTYPE_Y800 = SubtypeFromFourCC(FOURCC_Y800);
inline constexpr GUID MEDIASUBTYPE_I422 = SubtypeFromFourCC(FOURCC_I422);
inline constexpr GUID MEDIASUBTYPE_MJPG = SubtypeFromFourCC(FOURCC_MJPG);
// Uncompressed RGB, bottom-up rows when biHeight is positive, as bitmaps are.
inline constexpr GUID MEDIASUBTYPE_RGB1 = MakeGuid("E436EB78-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_RGB4 = MakeGuid("E436EB79-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_RGB8 = MakeGuid("E436EB7A-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_RGB565 = MakeGuid("E436EB7B-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_RGB555 = MakeGuid("E436EB7C-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_RGB24 = MakeGuid("E436EB7D-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_RGB32 = MakeGuid("E436EB7E-524F-11CE-9F53-0020AF0BA770");

static_assert(MEDIASUBTYPE_YUY2 == MakeGuid("32595559-0000-0010-8000-00AA00389B71"));

// Frees the format block and releases pUnk; the record itself stays.
void FreeMediaType(AM_MEDIA_TYPE& mt);
// Frees a record made by CreateMediaType (or handed out by an enumerator), with its content.
void DeleteMediaType(AM_MEDIA_TYPE* mt);
// Owns a whole record (from CreateMediaType, an enumerator or a sample) and deletes it so.
struct MediaTypeDeleter {
    void operator()(AM_MEDIA_TYPE* mt) const { DeleteMediaType(mt); }
};
using MediaTypePtr = std::unique_ptr<AM_MEDIA_TYPE, MediaTypeDeleter>;
// Deep copy into target (which must hold nothing that needs freeing).
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
// A new heap record holding a deep copy; null when out of memory.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);
// Gives the record a zeroed format block of the given size, replacing any it held.
BYTE* AllocFormatBuffer(AM_MEDIA_TYPE& mt, ULONG bytes);
// Equal in major type, subtype, format type, format length and every format byte.
bool MediaTypesEqual(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b);
// The video header of a FORMAT_VideoInfo type, or null for another format.
const VIDEOINFOHEADER* VideoInfoOf(const AM_MEDIA_TYPE& mt);

// Owns one AM_MEDIA_TYPE and its content.
class MediaType {
public:
    MediaType();
    explicit MediaType(const AM_MEDIA_TYPE& source);
    MediaType(const MediaType& other);
    MediaType& operator=(const MediaType& other);
    MediaType(MediaType&& other) noexcept;
    MediaType& operator=(MediaType&& other) noexcept;
    ~MediaType();

    AM_MEDIA_TYPE& get() { return m_mt; }
    const AM_MEDIA_TYPE& get() const { return m_mt; }
    AM_MEDIA_TYPE* operator->() { return &m_mt; }
    const AM_MEDIA_TYPE* operator->() const { return &m_mt; }
    bool IsValid() const { return !(m_mt.majortype == GUID_NULL); }
    void Clear();

    // A YUV or RGB video type with a VIDEOINFOHEADER of the given size and frame time.
    static MediaType Video(const GUID& subtype, DWORD compression, WORD bitCount, LONG width, LONG height,
                           REFERENCE_TIME avgTimePerFrame);

private:
    AM_MEDIA_TYPE m_mt;
};

// Whether a bitmap height (negative: rows top-down) names a row count: not 0, and not the one
// negative value whose magnitude does not fit the type.
constexpr bool HasRowCount(LONG height) { return height != 0 && height != INT32_MIN; }

// Bytes of one frame of a layout of the pixel-format table (0 for another, for no rows or for a
// size that does not fit); 4:2:0 chroma rounds up.
std::size_t FrameBytes(DWORD fourccOrCompression, LONG width, LONG height, WORD bitCount);

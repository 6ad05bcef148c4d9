// The windowless-control interfaces of the video renderers and the classes that give them.
#pragma once

#include "platform/media/graph/GraphInterfaces.h"

using COLORREF = DWORD;

// Rendering modes and aspect-ratio modes.
inline constexpr DWORD VMRMode_Windowless = 2;
// Equal to VMRMode_Windowless, so a check against either constant holds for both filter
// configurations.
inline constexpr DWORD VMR9Mode_Windowless = 2;
// In this pair and the two below, 0 stretches the picture to the destination and 1 keeps its
// shape.
inline constexpr DWORD VMR_ARMODE_NONE = 0;
inline constexpr DWORD VMR_ARMODE_LETTER_BOX = 1;
inline constexpr DWORD VMR9ARMode_None = 0;
inline constexpr DWORD VMR9ARMode_LetterBox = 1;
inline constexpr DWORD MFVideoARMode_None = 0;
// A bit in a set of flags, unlike the letter-box values above, which are whole modes.
inline constexpr DWORD MFVideoARMode_PreservePicture = 1;

// Carries just the rendering-mode pair of the Windows interface of this name, so its virtual table
// is laid out differently; callers have to be compiled against this declaration.
struct IVMRFilterConfig : IUnknown {
    static constexpr IID kIid = MakeGuid("9A6B4383-782B-446C-A3C5-90DDD219497F");
    using BaseInterface = IUnknown;
    virtual HRESULT SetRenderingMode(DWORD mode) = 0;
    virtual HRESULT GetRenderingMode(DWORD* mode) = 0;
};

// Has the methods of IVMRFilterConfig but is a separate type with its own IID, so code can be
// written once for both while QueryInterface still tells them apart.
struct IVMRFilterConfig9 : IUnknown {
    static constexpr IID kIid = MakeGuid("462C8F8E-BC4F-44E1-B8D6-FE24382BF552");
    using BaseInterface = IUnknown;
    virtual HRESULT SetRenderingMode(DWORD mode) = 0;
    virtual HRESULT GetRenderingMode(DWORD* mode) = 0;
};

// The two windowless controls have the same operations.
#define VIDMO_WINDOWLESS_CONTROL_OPERATIONS                                                                            \
    virtual HRESULT GetNativeVideoSize(LONG* width, LONG* height, LONG* arWidth, LONG* arHeight) = 0;                  \
    /* Null source: the whole frame. Null destination keeps the current one. */                                        \
    virtual HRESULT SetVideoPosition(const RECT* source, const RECT* destination) = 0;                                 \
    virtual HRESULT GetVideoPosition(RECT* source, RECT* destination) = 0;                                             \
    virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;                                                                \
    virtual HRESULT GetAspectRatioMode(DWORD* mode) = 0;                                                               \
    /* The renderer draws into a child surface it makes inside this window. */                                         \
    virtual HRESULT SetVideoClippingWindow(HWND window) = 0;                                                           \
    virtual HRESULT RepaintVideo(HWND window, HDC dc) = 0;                                                             \
    virtual HRESULT DisplayModeChanged() = 0;                                                                          \
    virtual HRESULT SetBorderColor(COLORREF color) = 0;

// The operations come from the macro, so a method added, removed or moved there changes the
// virtual table of both windowless controls at once.
struct IVMRWindowlessControl : IUnknown {
    static constexpr IID kIid = MakeGuid("99C1DBEC-E8E2-4642-B8A1-4E4C3B18FDA2");
    using BaseInterface = IUnknown;
    VIDMO_WINDOWLESS_CONTROL_OPERATIONS
};

// Differs from IVMRWindowlessControl in name and IID alone, which lets one class template override
// the methods of either.
struct IVMRWindowlessControl9 : IUnknown {
    static constexpr IID kIid = MakeGuid("7F390851-B594-48DD-A318-27091A2F054D");
    using BaseInterface = IUnknown;
    VIDMO_WINDOWLESS_CONTROL_OPERATIONS
};

#undef VIDMO_WINDOWLESS_CONTROL_OPERATIONS

// A service GUID is given besides the IID because the interface may belong to an inner part of the
// object, outside its QueryInterface. The display control below is asked for with
// MR_VIDEO_RENDER_SERVICE.
struct IMFGetService : IUnknown {
    static constexpr IID kIid = MakeGuid("DED928EB-9291-4A07-B2B3-BB0B25EFB7B5");
    using BaseInterface = IUnknown;
    virtual HRESULT GetService(REFGUID service, REFIID iid, void** object) = 0;
};

// Edges as fractions of the frame from 0 to 1, so a crop does not depend on the video's size: {0,
// 0, 1, 1} is the whole frame, and a left edge of 0.25 in a frame 640 pixels wide is pixel 160.
struct MFVideoNormalizedRect {
    float left;
    float top;
    float right;
    float bottom;
};

// Mixes two units: the source is a normalized rectangle, while the destination is in whole units
// of the window. The windowless controls above take a RECT for both, so a source needs converting
// when passed from one kind to the other.
struct IMFVideoDisplayControl : IUnknown {
    static constexpr IID kIid = MakeGuid("9DBEC492-7B26-4671-9B44-23FB04D89377");
    using BaseInterface = IUnknown;
    virtual HRESULT GetNativeVideoSize(SIZE* video, SIZE* aspectRatio) = 0;
    // Null source: the whole frame. Null destination keeps the current one.
    virtual HRESULT SetVideoPosition(const MFVideoNormalizedRect* source, const RECT* destination) = 0;
    virtual HRESULT GetVideoPosition(MFVideoNormalizedRect* source, RECT* destination) = 0;
    virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;
    virtual HRESULT GetAspectRatioMode(DWORD* mode) = 0;
    // The renderer draws into a child surface it makes inside this window.
    virtual HRESULT SetVideoWindow(HWND window) = 0;
    virtual HRESULT GetVideoWindow(HWND* window) = 0;
    virtual HRESULT RepaintVideo() = 0;
};

// The same value under the name Windows code uses, taken from kIid so that the two cannot drift
// apart.
inline constexpr IID IID_IMFVideoDisplayControl = IMFVideoDisplayControl::kIid;
inline constexpr GUID MR_VIDEO_RENDER_SERVICE = MakeGuid("AA284C0E-1050-4E6A-9B88-7D6A04A5BEEA");

// RegisterRendererClasses ties this class id and the two below to the functions that make their
// filters.
inline constexpr CLSID CLSID_EnhancedVideoRenderer = MakeGuid("0B2EA57B-4EC5-4B5B-98E6-CCA8B50F94A3");
inline constexpr CLSID CLSID_VideoMixingRenderer9 = MakeGuid("7EB5626C-CDEF-44E1-8D0A-39BEFBE23C0A");
inline constexpr CLSID CLSID_VideoMixingRenderer = MakeGuid("405F370F-0DD6-4302-AC30-924166F28C86");

// GetService for a service the object does not give.
inline constexpr HRESULT MF_E_UNSUPPORTED_SERVICE = MakeStatus(0xC00D36BAu);

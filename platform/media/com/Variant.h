// A tagged value as property bags hand it out, and the counted strings it holds.
#pragma once

#include <cstdint>

#include "platform/media/com/Status.h"

using OLECHAR = wchar_t;
using LPCOLESTR = const OLECHAR*;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;
using BSTR = OLECHAR*;
using VARTYPE = std::uint16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        LONG lVal;
        BSTR bstrVal;
    };
    VARIANT() : lVal(0) {}
};

BSTR SysAllocString(const OLECHAR* text);
void SysFreeString(BSTR text);

void VariantInit(VARIANT* v);
// Frees what the variant holds and leaves it empty.
HRESULT VariantClear(VARIANT* v);

// Counted strings and variants.
#include "platform/media/com/Variant.h"

#include <cstdlib>
#include <cwchar>

// Copies strings onto the malloc heap and empties variants that own such a copy, so a string
// stored under VT_BSTR must have come from SysAllocString.
BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    const std::size_t length = std::wcslen(text);
    auto* copy = static_cast<BSTR>(std::malloc((length + 1) * sizeof(OLECHAR)));
    if (!copy)
        return nullptr;
    std::wmemcpy(copy, text, length + 1);
    return copy;
}

void SysFreeString(BSTR text) { std::free(text); }

void VariantInit(VARIANT* v)
{
    v->vt = VT_EMPTY;
    v->lVal = 0;
}

HRESULT VariantClear(VARIANT* v)
{
    if (!v)
        return E_POINTER;
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    // Resetting the tag keeps a second clear from freeing the same string again.
    VariantInit(v);
    return S_OK;
}

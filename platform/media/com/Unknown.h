// The root interface of every reference-counted object of the media platform.
#pragma once

#include "platform/media/com/Guid.h"
#include "platform/media/com/Status.h"

// Every interface names its identifier as kIid, so that typed queries need no extra argument.
struct IUnknown {
    static constexpr IID kIid = MakeGuid("00000000-0000-0000-C000-000000000046");

    // On success stores a new reference in *object, which the caller releases.
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects go through Release, never through delete on an interface.
    ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown = IUnknown::kIid;

// Typed query: stores a new reference in *object.
template <class T>
HRESULT QueryInterfaceAs(IUnknown* from, T** object)
{
    return from->QueryInterface(T::kIid, reinterpret_cast<void**>(object));
}

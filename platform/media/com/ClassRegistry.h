// Creation of objects by class identifier, over a registry that tests can override.
#pragma once

#include <functional>

#include "platform/media/com/ComPtr.h"

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// Makes a new object and queries it for iid; stores the reference in *object.
using ClassFactory = std::function<HRESULT(REFIID iid, void** object)>;

namespace class_registry {
// Registers (or replaces) the factory of a class.
void Register(REFCLSID clsid, ClassFactory factory);
// Removes a class: creating it then gives REGDB_E_CLASSNOTREG.
void Unregister(REFCLSID clsid);
bool IsRegistered(REFCLSID clsid);

// Puts a factory in place of a class's for the life of the object, then restores the old one.
class ScopedOverride {
public:
    ScopedOverride(REFCLSID clsid, ClassFactory factory);
    ~ScopedOverride();
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    CLSID m_clsid;
    ClassFactory m_previous;
};

// A factory for a class whose default constructor gives it a reference count of 1.
template <class T>
ClassFactory FactoryOf()
{
    return [](REFIID iid, void** object) -> HRESULT {
        ComPtr<T> made = MakeCom<T>();
        return made->QueryInterface(iid, object);
    };
}
} // namespace class_registry

// Creates an object of a registered class. Aggregation is not supported: outer must be null.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// Memory that one side allocates and the other frees (page lists, media-type arrays).
void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* block);

// Per-thread initialisation of the object model. Nothing needs it here; it is kept so that
// worker threads say where the object model starts and ends for them.
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;

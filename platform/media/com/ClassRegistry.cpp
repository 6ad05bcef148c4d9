// The class registry behind CoCreateInstance.
#include "platform/media/com/ClassRegistry.h"

#include <cstdlib>
#include <unordered_map>

#include "platform/base/Mutex.h"

namespace {
// Holds the one table of factories that the registry functions below share. Each of them takes
// lock before touching factories, and CoCreateInstance copies a factory out before calling it, so
// that a factory can itself create other classes.
struct Registry {
    Mutex lock;
    std::unordered_map<CLSID, ClassFactory, GuidHash> factories GUARDED_BY(lock);
};

Registry& TheRegistry()
{
    // Built on the first call, so code that registers a class during static initialisation finds
    // the table ready.
    static Registry registry;
    return registry;
}
} // namespace

namespace class_registry {
void Register(REFCLSID clsid, ClassFactory factory)
{
    Registry& r = TheRegistry();
    MutexLock guard(r.lock);
    r.factories[clsid] = std::move(factory);
}

void Unregister(REFCLSID clsid)
{
    Registry& r = TheRegistry();
    MutexLock guard(r.lock);
    r.factories.erase(clsid);
}

bool IsRegistered(REFCLSID clsid)
{
    Registry& r = TheRegistry();
    MutexLock guard(r.lock);
    return r.factories.count(clsid) != 0;
}

ScopedOverride::ScopedOverride(REFCLSID clsid, ClassFactory factory) : m_clsid(clsid)
{
    Registry& r = TheRegistry();
    MutexLock guard(r.lock);
    auto it = r.factories.find(clsid);
    // A class that was not registered leaves m_previous empty, which tells the destructor to erase
    // the entry.
    if (it != r.factories.end())
        m_previous = it->second;
    // An empty factory hides the class: creating it fails with REGDB_E_CLASSNOTREG while the
    // override lives.
    if (factory)
        r.factories[clsid] = std::move(factory);
    else
        r.factories.erase(clsid);
}

// Overrides of the same class must end in reverse order of creation, since each puts back what it
// found. A Register made for the class meanwhile is lost here.
ScopedOverride::~ScopedOverride()
{
    Registry& r = TheRegistry();
    MutexLock guard(r.lock);
    if (m_previous)
        r.factories[m_clsid] = std::move(m_previous);
    else
        r.factories.erase(m_clsid);
}
} // namespace class_registry

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // Only the in-process bit is tested; other bits set beside it are ignored.
    if ((context & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    ClassFactory factory;
    {
        Registry& r = TheRegistry();
        MutexLock guard(r.lock);
        auto it = r.factories.find(clsid);
        if (it == r.factories.end())
            return REGDB_E_CLASSNOTREG;
        factory = it->second;
    }
    // The factory runs outside the lock: it may create further objects.
    return factory(iid, object);
}

// malloc(0) may return null, so one byte is requested instead and null keeps meaning failure.
void* CoTaskMemAlloc(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }
void CoTaskMemFree(void* block) { std::free(block); }

HRESULT CoInitializeEx(void*, DWORD) { return S_OK; }
void CoUninitialize() {}

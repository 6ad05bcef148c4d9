// The converter classes the graph may insert when Render or Connect finds two pins that do not meet.
#include "platform/media/graph/ConverterRegistry.h"

#include <algorithm>

#include "platform/base/Mutex.h"

namespace {
struct Converters {
    Mutex lock;
    std::vector<CLSID> list GUARDED_BY(lock);
};

Converters& TheConverters()
{
    static Converters converters;
    return converters;
}
} // namespace

void RegisterConverter(REFCLSID clsid)
{
    Converters& c = TheConverters();
    MutexLock guard(c.lock);
    if (std::find(c.list.begin(), c.list.end(), clsid) == c.list.end())
        c.list.push_back(clsid);
}

void UnregisterConverter(REFCLSID clsid)
{
    Converters& c = TheConverters();
    MutexLock guard(c.lock);
    c.list.erase(std::remove(c.list.begin(), c.list.end(), clsid), c.list.end());
}

std::vector<CLSID> RegisteredConverters()
{
    Converters& c = TheConverters();
    MutexLock guard(c.lock);
    return c.list;
}

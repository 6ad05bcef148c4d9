// Registration of the classes this folder makes.
#include "platform/media/graph/GraphClasses.h"

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/graph/FilterGraph.h"
#include "platform/media/graph/MemAllocator.h"

// Makes the filter graph and the memory allocator creatable by class id, by giving the class
// registry a factory for each.
void RegisterGraphClasses()
{
    class_registry::Register(CLSID_FilterGraph, class_registry::FactoryOf<CFilterGraph>());
    class_registry::Register(CLSID_MemoryAllocator, class_registry::FactoryOf<CMemAllocator>());
}

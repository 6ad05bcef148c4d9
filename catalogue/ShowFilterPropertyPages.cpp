// Showing a filter's property pages: its page list, its name in the graph, the modal frame.
#include "catalogue/ShowFilterPropertyPages.h"

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/devices/PropertyFrame.h"

#include <memory>

HRESULT ShowFilterPropertyPages(IBaseFilter* filter, HWND owner)
{
    if (!filter)
        return E_POINTER;
    ComPtr<ISpecifyPropertyPages> pages;
    HRESULT hr = filter->QueryInterface(IID_ISpecifyPropertyPages, pages.put_void());
    FILTER_INFO info{};
    CAUUID pageList{0, nullptr};
    if (SUCCEEDED(hr))
        hr = filter->QueryFilterInfo(&info);
    // The filter's info holds a reference on its graph, and the page list is ours to free.
    const ComPtr<IFilterGraph> graph = ComPtr<IFilterGraph>::Adopt(info.pGraph);
    if (SUCCEEDED(hr))
        hr = pages->GetPages(&pageList);
    const std::unique_ptr<GUID, void (*)(void*)> pageIds(pageList.pElems, &CoTaskMemFree);
    if (SUCCEEDED(hr)) {
        IUnknown* objects[] = {filter};
        hr = OleCreatePropertyFrame(owner, 0, 0, info.achName, 1, objects, pageList.cElems, pageList.pElems, 0, 0,
                                    nullptr);
    }
    return hr;
}

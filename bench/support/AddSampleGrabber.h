// The Sample Grabber as the camera view puts it in a graph: made, added as "Sample Grabber", and
// handed the callback, which it calls with each sample's buffer.
#pragma once

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/filters/SampleGrabberInterfaces.h"

inline HRESULT AddSampleGrabber(IGraphBuilder* graph, ISampleGrabberCB* callback, ComPtr<IBaseFilter>* filter,
                                ComPtr<ISampleGrabber>* grabber)
{
    HRESULT hr = CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  filter->put_void());
    if (SUCCEEDED(hr))
        hr = graph->AddFilter(filter->get(), L"Sample Grabber");
    if (SUCCEEDED(hr))
        hr = filter->As(*grabber);
    if (SUCCEEDED(hr))
        hr = (*grabber)->SetCallback(callback, 1);
    return hr;
}

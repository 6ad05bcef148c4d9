// A capture filter on a device node, for tests that also use the interface resources.
#include "tests/liveview_display/CaptureFilterForTest.h"

#include "platform/media/devices/V4l2CaptureFilter.h"

ComPtr<IBaseFilter> MakeCaptureFilter(const std::string& path, const std::string& card)
{
    ComPtr<V4l2CaptureFilter> capture;
    if (FAILED(V4l2CaptureFilter::Create({path, card, "usb-1", "fake-identity"}, &capture)))
        return {};
    return ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(capture.get()));
}

// The capture filter's last device error, reached without its headers.
#include "platform/media/devices/CaptureDeviceError.h"

#include "platform/media/devices/V4l2CaptureFilter.h"

int CaptureDeviceError(IBaseFilter* filter)
{
    const auto* capture = dynamic_cast<const V4l2CaptureFilter*>(filter);
    return capture ? capture->LastDeviceError() : 0;
}

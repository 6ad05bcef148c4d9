// The system device enumerator: a class enumerator over the V4L2 capture devices.
#pragma once

#include "platform/media/com/ComObject.h"
#include "platform/media/devices/DeviceInterfaces.h"

class SystemDeviceEnum final : public ComObject<ICreateDevEnum> {
public:
    // For the video-input category: S_OK and a new enumerator reference, or S_FALSE and null
    // when no capture device is present. Other categories hold no device here.
    HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** monikers, DWORD flags) override;
};

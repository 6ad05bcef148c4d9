// Registration of the system device enumerator and the device's property pages.
#include "platform/media/devices/DeviceClasses.h"

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/SystemDeviceEnum.h"
#include "platform/media/devices/V4l2CaptureFilter.h"
#include "platform/media/devices/V4l2ControlPage.h"
#include "platform/media/devices/V4l2FormatPage.h"

// Ties three class ids to factories in the class registry, so that code holding only an id, as the
// property frame does for its pages, can have the object made without knowing its class.
void RegisterDeviceClasses()
{
    class_registry::Register(CLSID_SystemDeviceEnum, class_registry::FactoryOf<SystemDeviceEnum>());
    class_registry::Register(CLSID_V4l2ControlPage, class_registry::FactoryOf<V4l2ControlPage>());
    class_registry::Register(CLSID_V4l2FormatPage, class_registry::FactoryOf<V4l2FormatPage>());
}

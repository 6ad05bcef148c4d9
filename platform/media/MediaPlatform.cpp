// Registration of every class the media platform makes.
#include "platform/media/MediaPlatform.h"

#include "platform/media/devices/DeviceClasses.h"
#include "platform/media/filters/FilterClasses.h"
#include "platform/media/graph/GraphClasses.h"
#include "platform/media/render/RendererClasses.h"

void RegisterMediaPlatform()
{
    RegisterGraphClasses();
    RegisterFilterClasses();
    RegisterRendererClasses();
    RegisterDeviceClasses();
}

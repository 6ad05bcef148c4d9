// Registration of the Sample Grabber.
#include "platform/media/filters/SampleGrabber.h"

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/filters/SampleGrabberFilter.h"

// Registers the filter class under its CLSID but, unlike the two converters, does not call
// RegisterConverter.
void RegisterSampleGrabber()
{
    class_registry::Register(CLSID_SampleGrabber, class_registry::FactoryOf<CSampleGrabberFilter>());
}

// Registration of the classes this folder makes.
#include "platform/media/filters/FilterClasses.h"

#include "platform/media/filters/SampleGrabber.h"

void RegisterFilterClasses()
{
    RegisterSampleGrabber();
}

// Registration of the classes this folder makes.
#include "platform/media/filters/FilterClasses.h"

#include "platform/media/filters/ColorConverter.h"
#include "platform/media/filters/MjpegDecoder.h"
#include "platform/media/filters/SampleGrabber.h"

void RegisterFilterClasses()
{
    RegisterSampleGrabber();
    RegisterMjpegDecoder();
    RegisterColorConverter();
}

// Registration of the Sample Grabber (CLSID_SampleGrabber, ISampleGrabber in SampleGrabberInterfaces.h).
#pragma once

// Makes CLSID_SampleGrabber creatable. The grabber is an in-place filter: it accepts whatever
// type it is offered (unless ISampleGrabber::SetMediaType restricts it), calls the callback on
// the streaming thread and passes each sample on unchanged, through the same allocator where
// the downstream pin allows it.
void RegisterSampleGrabber();

// Why a capture device last refused to stream, for the message the user gets.
#pragma once

#include "platform/media/graph/GraphInterfaces.h"

// The errno with which the V4L2 device behind filter last refused to open, take a format or
// start streaming (EBUSY, ENOSPC, ...) since the filter last joined a graph; 0 when none, or
// when filter is no capture filter.
int CaptureDeviceError(IBaseFilter* filter);

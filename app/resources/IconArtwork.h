// The application's icon and the document type's icon, drawn in code.
#pragma once

#include "platform/framework/Resources.h"

// Icon 128, a camera, at 48, 32 and 16 pixels.
IconResource ApplicationIcon();
// Icon 129, a page with a camera on it, at 32 and 16 pixels.
IconResource DocumentIcon();

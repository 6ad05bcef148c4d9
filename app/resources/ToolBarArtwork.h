// The pictures of the main window's toolbar, drawn in code.
#pragma once

#include "platform/framework/Resources.h"

// Toolbar 128: New, Open, Save, a gap, Cut, Copy, Paste, a gap, Print, About; eight
// pictures of 16 by 15 pixels in that order.
ToolBarResource MainToolBar();

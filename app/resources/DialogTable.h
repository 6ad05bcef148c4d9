// The dialog templates of each language: the About box, the dialog bar and the Raw Video File dialog.
#pragma once

#include "platform/framework/Resources.h"

// Dialogs 100, 128 and 132 of language 1033 or 2052 (any other gives the English ones).
std::map<UINT, DialogTemplate> DialogTable(LANGID language);

// The menus of each language: the menu bar and the two panes' pop-up menus.
#pragma once

#include "platform/framework/Resources.h"

// Menus 128, 131 and 134 of language 1033 or 2052 (any other gives the English menus).
std::map<UINT, MenuResource> MenuTable(LANGID language);

// The string table of each language: the program's own strings and the framework's prompts.
#pragma once

#include "platform/framework/ResourceIds.h"

#include <QString>
#include <map>

// The 70 strings of language 1033 or 2052 (any other gives the English table).
std::map<UINT, QString> StringTable(LANGID language);

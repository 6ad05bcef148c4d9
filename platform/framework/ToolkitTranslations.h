// The toolkit's own texts (file dialogs, standard buttons, the edits' menus) in the resources' language.
#pragma once

#include "platform/framework/ResourceIds.h"

// Replaces the toolkit translation installed before with the one for language (none for
// English, the toolkit's own language). FALSE when the language has no installed translation.
bool InstallToolkitTranslations(LANGID language);

// The application's resources in English and Chinese (PRC), and their installation.
#pragma once

#include "platform/framework/Resources.h"

// Installs both language sets with Resources::Install. Call once at start-up, before the
// document template or any window is made (the application's InitInstance, or a test).
void InstallVidmoResources();

// The set of one language (1033 or 2052; any other gives the English set).
ResourceSet VidmoResourceSet(LANGID language);

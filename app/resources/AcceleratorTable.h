// The main window's accelerator table, the same in both languages.
#pragma once

#include "platform/framework/Resources.h"

// Accelerator table 128.
std::vector<AcceleratorResource> AcceleratorTable();

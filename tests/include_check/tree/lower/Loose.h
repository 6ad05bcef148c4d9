// Fixture: names a folder of the tree that is no library.
#include "loose/Helper.h"

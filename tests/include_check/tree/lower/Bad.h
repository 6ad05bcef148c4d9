// Fixture: reaches up into a folder it does not link.
#include "lower/Own.h"
#include "upper/Top.h"

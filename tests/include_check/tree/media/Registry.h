// Fixture: a parent folder including a child library it does not link.
#include "media/com/Com.h"
#include "media/devices/Device.h"

// Fixture: its own header, one of a library it links, a generated one and a system one.
#include "lower/Own.h"
#include "media/com/Com.h"
#include "moc_Good.cpp"
#include <vector>

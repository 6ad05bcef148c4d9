// Fixture: a header of no library.
#pragma once

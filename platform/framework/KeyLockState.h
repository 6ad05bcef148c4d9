// The keyboard's lock keys (Caps, Num, Scroll) as the display reports them, behind a test seam.
#pragma once

#include <functional>

#include "platform/base/ScopedOverride.h"

namespace key_locks {
struct State {
    bool known = false; // false where the display does not tell (no X11 keyboard extension)
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// The state now: read from the X server's keyboard indicators on X11, unknown elsewhere.
State Query();

using Source = std::function<State()>;

// Puts a value in the seam and returns the one it replaced.
Source SwapSource(Source value);
// While the object lives, Query returns what source gives.
using ScopedSource = ScopedOverride<Source, &SwapSource>;
} // namespace key_locks

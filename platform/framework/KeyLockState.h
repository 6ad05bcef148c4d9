// The keyboard's lock keys (Caps, Num, Scroll) as the display reports them, behind a test seam.
#pragma once

#include <functional>

namespace key_locks {
struct State {
    bool known = false; // false where the display does not tell (no X11 keyboard extension)
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// The state now: read from the X server's keyboard indicators on X11, unknown elsewhere.
State Query();

// While the object lives, Query returns what source gives.
class ScopedSource {
public:
    explicit ScopedSource(std::function<State()> source);
    ~ScopedSource();
    ScopedSource(const ScopedSource&) = delete;
    ScopedSource& operator=(const ScopedSource&) = delete;

private:
    std::function<State()> m_previous;
};
} // namespace key_locks

// Puts a test's stand-in into a process-wide seam for the lifetime of an object.
#pragma once

#include <utility>

// While the object lives, the seam holds value; the one it held before comes back when the object
// goes, so overrides nest. Swap puts a value in the seam and returns the one it replaced; each
// seam gives its own (one that takes a lock where the seam is read from other threads).
template <typename T, T (*Swap)(T)>
class ScopedOverride {
public:
    explicit ScopedOverride(T value) : m_previous(Swap(std::move(value))) {}
    ~ScopedOverride() { Swap(std::move(m_previous)); }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    T m_previous;
};

// CRect: a rectangle given by its left, top, right and bottom edges.
#pragma once

#include "platform/base/WinTypes.h"

class CRect : public RECT {
public:
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& rc) : RECT(rc) {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
};

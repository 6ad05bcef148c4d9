// CPoint: a point in window or screen coordinates.
#pragma once

#include "platform/base/WinTypes.h"

class CPoint : public POINT {
public:
    constexpr CPoint() = default;
    constexpr CPoint(int initX, int initY) : POINT{initX, initY} {}
    constexpr CPoint(const POINT& pt) : POINT(pt) {}
};

// Window handles and rectangles as the media platform sees them: a window is a QWidget.
#pragma once

#include "platform/media/com/Status.h"

class QWidget;
class QPainter;

using HWND = QWidget*;
// A drawing context handed to a repaint; this platform paints through a QPainter.
using HDC = QPainter*;

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    friend constexpr bool operator==(const RECT&, const RECT&) = default;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

// Window handles and rectangles as the media platform sees them: a window is a QWidget.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/media/com/Status.h"

class QWidget;
class QPainter;

using HWND = QWidget*;
// A drawing context handed to a repaint; this platform paints through a QPainter.
using HDC = QPainter*;

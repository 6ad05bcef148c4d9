// The client rectangle of a media window, as the renderers take destination rectangles.
#pragma once

#include <QWidget>

#include "platform/media/com/Window.h"

// The window's whole client area in its own coordinates; empty without a window.
inline RECT ClientRectOf(HWND window)
{
    if (!window)
        return RECT{};
    return RECT{0, 0, window->width(), window->height()};
}

// Where a renderer places the picture: destination, or the window's whole client area without one.
inline RECT VideoDestination(HWND window, const RECT* destination)
{
    return destination ? *destination : ClientRectOf(window);
}

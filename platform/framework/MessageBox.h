// Modal message boxes captioned with the application's name, behind a seam tests replace.
#pragma once

#include <functional>

#include <QString>

#include "platform/base/ScopedOverride.h"

inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Shows text in a modal box with an OK button, captioned with the application's name
// ("Vidmo"); returns the button pressed. Runs on the user-interface thread.
int AfxMessageBox(const QString& text, unsigned type = MB_OK);

namespace message_box {
using Handler = std::function<int(const QString& caption, const QString& text, unsigned type)>;

// Puts a value in the seam and returns the one it replaced.
Handler SwapHandler(Handler value);
// While the object lives, every message box goes to handler instead of the screen.
using ScopedHandler = ScopedOverride<Handler, &SwapHandler>;

// The caption of every box; the application sets it from its name string at start-up.
void SetCaption(const QString& caption);
QString Caption();
} // namespace message_box

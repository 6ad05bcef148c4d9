// Lock-key state from the X keyboard extension's named indicators.
#include "platform/framework/KeyLockState.h"

#include <QGuiApplication>
#include <utility>

#include <X11/XKBlib.h>

namespace {
// Answers whether Caps, Num and Scroll Lock are on by asking the X server's named indicators,
// unless SwapSource has put a function in g_source, which then answers instead.
std::function<key_locks::State()> g_source;

bool IndicatorOn(Display* display, const char* name)
{
    // True asks only for an atom that already exists: a name the server does not know gives None,
    // which reads as off, and nothing is created.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return false;
    return on == True;
}
} // namespace

namespace key_locks {
State Query()
{
    if (g_source)
        return g_source();
    State state;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return state;
    state.known = true;
    state.caps = IndicatorOn(display, "Caps Lock");
    state.num = IndicatorOn(display, "Num Lock");
    state.scroll = IndicatorOn(display, "Scroll Lock");
    return state;
}

Source SwapSource(Source value) { return std::exchange(g_source, std::move(value)); }
} // namespace key_locks

#pragma once

#include <X11/Xlib.h>

namespace console {

// The names under which desktops know the game's window: task bars, Alt+Tab
// and docks match it to the installed desktop entry by its class (the
// entry's StartupWMClass), show its icon and tell its process. The title
// stays the window's own.

// Sets WM_CLASS (the game's name as the instance, "OneShotBeforeDawn" as the
// class), _NET_WM_ICON (the game's icon at each of its sizes) and
// _NET_WM_PID on the window, on the connection that created it.
void set_window_identity(Display* display, Window window);

}  // namespace console

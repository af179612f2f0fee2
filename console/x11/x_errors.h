#pragma once

#include <X11/Xlib.h>

namespace console {

// Xlib's error handler is one for the whole process, and this is its only
// owner. The game's own connections register here: an error of one of their
// requests (a window that vanished while we looked at it, say) is ignored,
// logged under `owner` unless that is null, where Xlib's default would end
// the game. Errors of any other connection (freeglut's) go to the handler
// that stood before the first registration.
void ignore_x_errors_of(Display* display, const char* owner);
// After the connection is closed: closing still delivers errors of its last
// requests.
void stop_ignoring_x_errors_of(Display* display);

}  // namespace console

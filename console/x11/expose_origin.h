#pragma once

#include <X11/Xlib.h>

namespace console {

// Every expose makes freeglut call the display callback, but the window may
// show only the rows of a new frame when nothing but the frame builder's own
// exposes came: one from the server means its picture was damaged.
struct Exposes {
    bool from_server = false;  // damage: another window went, a move, a map
    bool announced = false;    // the builder's: a new frame, or a pause ended
};

// Start-up, on freeglut's connection: notes the origin of each expose as
// Xlib reads it, before freeglut sees it.
void watch_exposes(Display* display);
// Main thread: the exposes read since the last call.
Exposes take_exposes();

}  // namespace console

#include "console/x11/expose_origin.h"

#include <atomic>

// Xlib's hook for converting events off the wire is declared only with its
// internals, whose min and max macros would clash with the C++ library.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace console {

namespace {

// Set on whichever call reads freeglut's connection (the main thread's event
// loop, or GL waiting for a reply), taken by the display callback.
std::atomic<bool> exposed_by_server{false};
std::atomic<bool> exposed_by_builder{false};

Bool (*convert_expose)(Display*, XEvent*, xEvent*) = nullptr;

// An event that a client sent with XSendEvent carries the flag on the wire.
Bool note_expose(Display* display, XEvent* event, xEvent* wire) {
    const Bool kept = convert_expose(display, event, wire);
    if (event->xany.send_event)
        exposed_by_builder = true;
    else
        exposed_by_server = true;
    return kept;
}

}  // namespace

void watch_exposes(Display* display) {
    convert_expose = XESetWireToEvent(display, Expose, note_expose);
}

Exposes take_exposes() {
    // One read after this belongs to an event still queued, whose dispatch
    // brings another display call.
    Exposes taken;
    taken.announced = exposed_by_builder.exchange(false);
    taken.from_server = exposed_by_server.exchange(false);
    return taken;
}

}  // namespace console

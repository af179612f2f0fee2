/*
 * Gathers what the X server and the window manager tell about the space for a window, over a
 * connection opened and closed within one call. Root window properties give the manager's presence
 * and the work area. The decorations take a request and a short wait for the answer, made on an
 * unmapped probe window. Whatever is not reported leaves its field of the WindowRoom as it was set
 * at the start.
 */
#include "console/x11/window_room.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace console {

namespace {

// A root window property of 32-bit items (longs, as Xlib hands them over).
std::vector<long> root_property(Display* display, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    // A property that is missing, or has another type or format, gives an empty list, which
    // callers take as "not reported". At most 1024 items are read.
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False),
                           0, 1024, False, type, &actual, &format, &count, &remaining,
                           &data) == Success &&
        actual == type && format == 32 && data != nullptr)
        items.assign(reinterpret_cast<const long*>(data),
                     reinterpret_cast<const long*>(data) + count);
    if (data != nullptr) XFree(data);
    return items;
}

// A manager that offers to say it answers at once; one busy elsewhere may
// miss this, and its decorations are then guessed.
constexpr int decorations_answer_ms = 100;

// Asks the manager for the decorations it would put around a window of the
// game's, on a window of this connection's own that is never mapped.
void ask_for_decorations(Display* display, WindowRoom& room) {
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const std::vector<long> supported = root_property(display, "_NET_SUPPORTED", XA_ATOM);
    // A manager that does not list the request would not answer it, so this returns without the
    // wait.
    if (std::find(supported.begin(), supported.end(), static_cast<long>(request)) ==
        supported.end())
        return;
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XSetWindowAttributes attributes{};
    // Selected as the window is created, before the request goes out, so the answer's
    // PropertyNotify cannot be missed.
    attributes.event_mask = PropertyChangeMask;
    const Window probe =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, 640, 480, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWEventMask, &attributes);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = probe;
    message.xclient.message_type = request;
    message.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(display);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(decorations_answer_ms);
    for (;;) {
        // Events that Xlib has already read into its queue no longer show on the socket, so the
        // queue is emptied before poll sleeps.
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type != PropertyNotify || event.xproperty.atom != extents) continue;
            // Left, right, top and bottom.
            Atom type = None;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, probe, extents, 0, 4, False, XA_CARDINAL, &type,
                                   &format, &count, &remaining, &data) == Success &&
                format == 32 && count == 4) {
                const auto* sides = reinterpret_cast<const long*>(data);
                // Sides of 1, 1, 30 and 1 add 2 to the width and 31 to the height.
                room.decorations_width = static_cast<int>(sides[0] + sides[1]);
                room.decorations_height = static_cast<int>(sides[2] + sides[3]);
            }
            if (data != nullptr) XFree(data);
            XDestroyWindow(display, probe);
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The deadline is fixed before the loop, so unrelated events do not lengthen the wait.
        if (left.count() <= 0) break;
        pollfd ready{ConnectionNumber(display), POLLIN, 0};
        poll(&ready, 1, static_cast<int>(left.count()));
    }
    XDestroyWindow(display, probe);
}

}  // namespace

WindowRoom read_window_room(int screen_width, int screen_height) {
    WindowRoom room{screen_width, screen_height};
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return room;
    room.managed = !root_property(display, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
    // x, y, width and height for each desktop in turn.
    const std::vector<long> areas = root_property(display, "_NET_WORKAREA", XA_CARDINAL);
    const std::vector<long> current = root_property(display, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    std::size_t desktop = current.empty() ? 0 : static_cast<std::size_t>(current[0]);
    // Desktop 1 needs 8 values and takes its size from items 6 and 7. With only 4 values the first
    // desktop's area serves instead, and with none the check below skips the work area.
    if (4 * desktop + 4 > areas.size()) desktop = 0;
    if (areas.size() >= 4 * desktop + 4) {
        room.work_width = static_cast<int>(areas[4 * desktop + 2]);
        room.work_height = static_cast<int>(areas[4 * desktop + 3]);
    }
    if (room.managed) ask_for_decorations(display, room);
    XCloseDisplay(display);
    return room;
}

}  // namespace console

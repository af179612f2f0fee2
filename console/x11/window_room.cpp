#include "console/x11/window_room.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False),
                           0, 1024, False, type, &actual, &format, &count, &remaining,
                           &data) == Success &&
        actual == type && format == 32 && data != nullptr)
        items.assign(reinterpret_cast<const long*>(data),
                     reinterpret_cast<const long*>(data) + count);
    if (data != nullptr) XFree(data);
    return items;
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
    if (4 * desktop + 4 > areas.size()) desktop = 0;
    if (areas.size() >= 4 * desktop + 4) {
        room.work_width = static_cast<int>(areas[4 * desktop + 2]);
        room.work_height = static_cast<int>(areas[4 * desktop + 3]);
    }
    XCloseDisplay(display);
    return room;
}

}  // namespace console

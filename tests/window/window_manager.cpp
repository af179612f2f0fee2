// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "tests/window/window_manager.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace window_testing {

namespace {

constexpr auto manager_deadline = 15s;

// Without a configuration i3 would start its first-run wizard; no bar, so
// that the tile is the whole screen less the window's border.
constexpr const char* i3_config =
    "# i3 config file (v4)\n"
    "font fixed\n"
    "focus_follows_mouse no\n";

// The copy gives Xlib the terminating null that a string_view need not have. False creates a
// missing atom, so a name no client has used yet still gets one.
Atom atom(Display* display, std::string_view name) {
    return XInternAtom(display, std::string(name).c_str(), False);
}

// Reads up to 64 values of a property. A missing property, another type or another format gives an
// empty vector, so callers need no separate error path.
std::vector<unsigned long> property(Display* display, Window window, Atom name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, name, 0, 64, False, type, &actual, &format, &count,
                           &remaining, &data) == Success &&
        actual == type && format == 32) {
        // Xlib hands over format 32 data as an array of long, even where a long has 64 bits;
        // reading it as 32-bit words would split each value in two.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data != nullptr) XFree(data);
    return values;
}

// A manager that follows EWMH names its check window on the root once it
// manages the screen.
bool managing(Display* display) {
    const auto check = property(display, DefaultRootWindow(display),
                                atom(display, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    // The property can outlive the manager that set it, so the window it names must also still
    // exist. A BadWindow error from that question just counts as not managing yet.
    if (check.empty()) return false;
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, check.front(), &attributes) != 0;
}

}  // namespace

std::string_view name_of(WindowManagerKind kind) {
    return kind == WindowManagerKind::i3 ? "i3" : "openbox";
}

WindowManager::WindowManager(const XServer& server, WindowManagerKind kind) {
    std::vector<std::string> argv;
    if (kind == WindowManagerKind::i3) {
        char path[] = "/tmp/i3_config_XXXXXX";
        // mkstemp replaces the X's in place, so path must be a writable array. It creates the file
        // too, which reserves the name; the text is written through the stream afterwards.
        const int fd = mkstemp(path);
        if (fd < 0) throw std::runtime_error("cannot write the i3 configuration");
        close(fd);
        config_path_ = path;
        // The temporary stream is closed at the end of this statement, so the whole configuration
        // is on disk before i3 starts and reads it.
        std::ofstream(config_path_) << i3_config;
        argv = {"/usr/bin/i3", "-c", config_path_};
    } else {
        argv = {"/usr/bin/openbox", "--sm-disable"};
    }
    process_ = std::make_unique<Process>(server, argv);
    // Returning earlier would let a test map its window before the manager has taken over the
    // screen, and the window would not be placed as a managed one.
    const bool ready = wait_until([&] { return managing(server.display()); }, manager_deadline);
    if (!ready)
        throw std::runtime_error(std::string(name_of(kind)) +
                                 " did not start managing the screen:\n" + process_->output());
}

WindowManager::~WindowManager() {
    // The manager is ended before its configuration file is removed, so it never runs without the
    // file it was given.
    process_.reset();
    if (!config_path_.empty()) std::remove(config_path_.c_str());
}

void request_state(Display* display, Window window, bool add, std::string_view first,
                   std::string_view second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, "_NET_WM_STATE");
    event.xclient.format = 32;
    // EWMH takes 1 to add and 0 to remove. One message carries up to two states, so both maximized
    // directions can change in a single step; 0 in the second place means there is none.
    event.xclient.data.l[0] = add ? 1 : 0;
    event.xclient.data.l[1] = static_cast<long>(atom(display, first));
    event.xclient.data.l[2] = second.empty() ? 0 : static_cast<long>(atom(display, second));
    event.xclient.data.l[3] = 2;  // a pager asks, as wmctrl does
    // The message names the client window but goes to the root with the substructure masks,
    // because that is where a window manager listens for such requests.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

// Reads what the manager has recorded on the window, which may lag behind request_state: its XSync
// waits for the server, not for the manager. No property means no state.
bool has_state(Display* display, Window window, std::string_view state) {
    const Atom wanted = atom(display, state);
    for (unsigned long value : property(display, window, atom(display, "_NET_WM_STATE"), XA_ATOM))
        if (value == wanted) return true;
    return false;
}

std::pair<int, int> position_on_screen(Display* display, Window window) {
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y};
}

Window map_cover(Display* display, Window window, std::uint32_t colour) {
    const auto [x, y] = position_on_screen(display, window);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = colour;
    // The offsets centre the cover: (640 - 400) / 2 = 120 and (480 - 400) / 2 = 40. Over a window
    // at (10,20) it stands at (130,60). It is a child of the root, so it covers the window without
    // being part of it, and the caller has to unmap or destroy it.
    const Window cover =
        XCreateWindow(display, DefaultRootWindow(display), x + covered_x, y + covered_y,
                      covered_size, covered_size, 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    return cover;
}

}  // namespace window_testing

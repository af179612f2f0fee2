#include "console/x11/error_dialog.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/dialog_box.h"
#include "console/key_queue.h"
#include "console/text_screen.h"
#include "console/vga_font.h"
#include "console/x11/x_errors.h"

namespace console {

namespace {

constexpr std::size_t palette_size = 16;

struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImageHandle = std::unique_ptr<XImage, ImageDestroyer>;

// The box's own connection to the X server. Its errors (a window that
// vanished while we looked at it) are ignored without a word until the
// connection is closed.
class BoxConnection {
public:
    BoxConnection() : display_(XOpenDisplay(nullptr)) {
        if (display_ != nullptr) ignore_x_errors_of(display_, nullptr);
    }
    ~BoxConnection() {
        if (display_ == nullptr) return;
        XCloseDisplay(display_);
        stop_ignoring_x_errors_of(display_);
    }
    BoxConnection(const BoxConnection&) = delete;
    BoxConnection& operator=(const BoxConnection&) = delete;

    Display* display() const { return display_; }

private:
    Display* display_ = nullptr;
};

// One box at a time: a second error waits until the first box is answered.
std::mutex open_box;

std::vector<unsigned long> cardinal_property(Display* display, Window window, Atom property,
                                             Atom type) {
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actual_type, &format,
                           &count, &remaining, &data) == Success &&
        actual_type == type && format == 32) {
        // Xlib hands 32-bit properties over as longs.
        auto* longs = reinterpret_cast<unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data != nullptr) XFree(data);
    return values;
}

// The game's window is the top-level window of this process: the window
// manager's client list, or without one the root's children, searched for
// the process id that freeglut stores on its window.
std::optional<Window> find_game_window(Display* display, Window root) {
    Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
    if (pid_atom == None) return std::nullopt;
    std::vector<unsigned long> candidates;
    Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", True);
    if (client_list != None) candidates = cardinal_property(display, root, client_list, XA_WINDOW);
    if (candidates.empty()) {
        Window root_return = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, root, &root_return, &parent, &children, &count) != 0 &&
            children != nullptr) {
            candidates.assign(children, children + count);
            XFree(children);
        }
    }
    auto own_pid = static_cast<unsigned long>(getpid());
    for (unsigned long candidate : candidates) {
        std::vector<unsigned long> pid =
            cardinal_property(display, candidate, pid_atom, XA_CARDINAL);
        if (!pid.empty() && pid.front() == own_pid) return candidate;
    }
    return std::nullopt;
}

// The palette's colours as the screen's pixels, allocated once per box.
using XPixels = std::array<unsigned long, palette_size>;

XPixels allocate_palette(Display* display, int screen) {
    XPixels x_pixels{};
    Colormap colormap = DefaultColormap(display, screen);
    for (std::size_t colour = 0; colour < palette_size; ++colour) {
        const std::uint32_t rgb = default_palette[colour];
        XColor wanted{};
        wanted.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
        wanted.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
        wanted.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
        wanted.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(display, colormap, &wanted) != 0)
            x_pixels[colour] = wanted.pixel;
        else
            x_pixels[colour] =
                colour == 0 ? BlackPixel(display, screen) : WhitePixel(display, screen);
    }
    return x_pixels;
}

int width_px(const DialogBox& box) { return box.columns() * cell_width; }
int height_px(const DialogBox& box) { return box.rows() * cell_height; }

// The box's cells in the console's font, on whole 8x16 cells, so that it
// looks like part of the game and reads back like its screen.
ImageHandle draw_box(Display* display, int screen, const DialogBox& box) {
    const int width = width_px(box), height = height_px(box);
    ImageHandle image(XCreateImage(display, DefaultVisual(display, screen),
                                   static_cast<unsigned int>(DefaultDepth(display, screen)),
                                   ZPixmap, 0, nullptr, static_cast<unsigned int>(width),
                                   static_cast<unsigned int>(height), 32, 0));
    if (!image) return image;
    // XDestroyImage frees the pixels with free().
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) *
                                                 static_cast<std::size_t>(height)));
    if (image->data == nullptr) return nullptr;
    return image;
}

void paint_box(XImage* image, const XPixels& x_pixels, const DialogBox& box) {
    for (int y = 0; y < height_px(box); ++y) {
        for (int x = 0; x < width_px(box); ++x) {
            const Cell& cell = box.at(y / cell_height, x / cell_width);
            const bool lit = vga_font_8x16[cell.code][y % cell_height] & (0x80 >> (x % cell_width));
            XPutPixel(image, x, y, x_pixels[lit ? cell.foreground : cell.background]);
        }
    }
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The area the box is centred on, in root coordinates: the game's window,
// or the screen when there is none.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

Area centring_area(Display* display, int screen, std::optional<Window> game) {
    Area screen_area{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    if (!game) return screen_area;
    XWindowAttributes attributes{};
    Window child = 0;
    Area area;
    if (XGetWindowAttributes(display, *game, &attributes) == 0 ||
        !XTranslateCoordinates(display, *game, RootWindow(display, screen), 0, 0, &area.x, &area.y,
                               &child))
        return screen_area;
    area.width = attributes.width;
    area.height = attributes.height;
    return area;
}

Window open_box_window(Display* display, int screen, const DialogBox& box) {
    const std::string& caption = box.caption();
    Window root = RootWindow(display, screen);
    const std::optional<Window> game = find_game_window(display, root);
    const Area over = centring_area(display, screen, game);
    int width = width_px(box), height = height_px(box);
    int x = std::max(0, over.x + (over.width - width) / 2);
    int y = std::max(0, over.y + (over.height - height) / 2);
    Window window = XCreateSimpleWindow(display, root, x, y, static_cast<unsigned int>(width),
                                        static_cast<unsigned int>(height), 1,
                                        BlackPixel(display, screen), BlackPixel(display, screen));

    XStoreName(display, window, caption.c_str());
    XChangeProperty(display, window, atom(display, "_NET_WM_NAME"), atom(display, "UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(caption.data()),
                    static_cast<int>(caption.size()));
    Atom delete_window = atom(display, "WM_DELETE_WINDOW");
    XSetWMProtocols(display, window, &delete_window, 1);
    Atom dialog_type = atom(display, "_NET_WM_WINDOW_TYPE_DIALOG");
    XChangeProperty(display, window, atom(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog_type), 1);
    std::array<Atom, 2> states{atom(display, "_NET_WM_STATE_MODAL"),
                               atom(display, "_NET_WM_STATE_ABOVE")};
    XChangeProperty(display, window, atom(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()),
                    static_cast<int>(states.size()));

    // A box of one size, placed where we put it.
    XSizeHints size{};
    size.flags = PPosition | PMinSize | PMaxSize;
    size.x = x;
    size.y = y;
    size.min_width = size.max_width = width;
    size.min_height = size.max_height = height;
    XSetWMNormalHints(display, window, &size);

    if (game) XSetTransientForHint(display, window, *game);

    XSelectInput(
        display, window,
        ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    XMapRaised(display, window);
    return window;
}

// The console's key code for the keys the box answers to; 0 for the rest.
std::int32_t console_key(XKeyEvent& event) {
    switch (XLookupKeysym(&event, 0)) {
        case XK_Return:
        case XK_KP_Enter:
            return key::enter;
        case XK_Escape:
            return key::escape;
        case XK_Tab:
        case XK_ISO_Left_Tab:
            return key::tab;
        case XK_Left:
        case XK_KP_Left:
            return key::left;
        case XK_Right:
        case XK_KP_Right:
            return key::right;
        case XK_Up:
        case XK_KP_Up:
            return key::up;
        case XK_Down:
        case XK_KP_Down:
            return key::down;
        case XK_y:
            return 'y';
        case XK_n:
            return 'n';
        case XK_Pause:
            // The box has the keyboard, so the game's own watch for the
            // Break key (Ctrl+Pause) cannot see it.
            return event.state & ControlMask ? key::ctrl_break : 0;
        default:
            return 0;
    }
}

// A player who started the game from a terminal sees the report there too,
// and it survives when no box can be shown.
void write_report(const DialogRequest& request) {
    std::fprintf(stderr, "%s\n%s\n", request.caption.c_str(), request.text.c_str());
    std::fflush(stderr);
}

// The box on the screen and what its events are read against.
struct OpenBox {
    Display* display;
    Window window;
    GC gc;
    XImage* image;
    const XPixels& x_pixels;
    DialogBox& box;
    Atom delete_window;
    std::optional<DialogAnswer> pressed;  // the button a click began on

    void show() const {
        XPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned int>(width_px(box)),
                  static_cast<unsigned int>(height_px(box)));
    }

    std::optional<DialogAnswer> button_at(const XButtonEvent& event) const {
        if (event.x < 0 || event.y < 0) return std::nullopt;
        return box.button_at(event.y / cell_height, event.x / cell_width);
    }
};

// The answer an event gives, if any. Closing the box counts as Escape.
std::optional<DialogAnswer> answer_to(XEvent& event, OpenBox& open) {
    switch (event.type) {
        case KeyPress: {
            const std::size_t chosen = open.box.chosen();
            std::optional<DialogAnswer> answer = open.box.press(console_key(event.xkey));
            if (open.box.chosen() != chosen) {
                paint_box(open.image, open.x_pixels, open.box);
                open.show();
            }
            return answer;
        }
        case ButtonPress:
            if (event.xbutton.button == Button1) open.pressed = open.button_at(event.xbutton);
            break;
        case ButtonRelease:
            // A click answers when it is pressed and released on the same button.
            if (event.xbutton.button == Button1 && open.pressed &&
                open.pressed == open.button_at(event.xbutton))
                return open.pressed;
            open.pressed.reset();
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == open.delete_window)
                return open.box.closed();
            break;
        default:
            break;
    }
    return std::nullopt;
}

// Works off the events that have arrived: the focus once the box is mapped,
// the picture when it is exposed; the answer once an event gives one.
std::optional<DialogAnswer> handle_events(OpenBox& open) {
    while (XPending(open.display) > 0) {
        XEvent event{};
        XNextEvent(open.display, &event);
        if (event.type == MapNotify)
            XSetInputFocus(open.display, open.window, RevertToParent, CurrentTime);
        if (event.type == Expose && event.xexpose.count == 0) open.show();
        if (auto answer = answer_to(event, open)) return answer;
    }
    return std::nullopt;
}

// Rings once the program stops: an eventfd that the box polls beside its X
// connection. Its watcher sleeps in the system's one wait on the stop's
// wake-up, as every wait of the console does, and ends with the box.
class StopBell {
public:
    StopBell(System& system, DialogStop stop)
        : system_(system), stop_(stop), fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (fd_ >= 0) watcher_ = std::thread([this] { watch(); });
    }
    ~StopBell() {
        if (fd_ < 0) return;
        closed_ = true;
        stop_.wakeup.notify();
        watcher_.join();
        close(fd_);
    }
    StopBell(const StopBell&) = delete;
    StopBell& operator=(const StopBell&) = delete;

    // -1 when no bell could be made.
    int fd() const { return fd_; }

private:
    void watch() {
        for (;;) {
            const std::uint64_t seen = stop_.wakeup.count();
            if (closed_) return;
            if (stop_.stopping) break;
            system_.wait(stop_.wakeup, seen, no_deadline);
        }
        const std::uint64_t ring = 1;
        [[maybe_unused]] const ssize_t written = write(fd_, &ring, sizeof ring);
    }

    System& system_;
    DialogStop stop_;
    std::atomic<bool> closed_{false};
    const int fd_;
    std::thread watcher_;
};

// Sleeps in poll() until the box's connection or the bell has something.
DialogAnswer wait_for_answer(OpenBox& open, DialogStop stop, const StopBell& bell) {
    for (;;) {
        if (stop.stopping) return DialogAnswer::abandoned;
        if (auto answer = handle_events(open)) return *answer;
        pollfd incoming[2] = {{ConnectionNumber(open.display), POLLIN, 0}, {bell.fd(), POLLIN, 0}};
        poll(incoming, 2, -1);
    }
}

}  // namespace

DialogAnswer show_error_dialog(const DialogRequest& request, DialogStop stop, System& system) {
    write_report(request);
    std::lock_guard one_at_a_time(open_box);
    DialogBox box(request);
    // A box that cannot be shown counts as its default answer.
    const DialogAnswer fallback = box.closed();
    if (stop.stopping) return DialogAnswer::abandoned;
    BoxConnection connection;
    Display* display = connection.display();
    if (display == nullptr) return fallback;
    StopBell bell(system, stop);
    if (bell.fd() < 0) return fallback;

    int screen = DefaultScreen(display);
    ImageHandle image = draw_box(display, screen, box);
    if (!image) return fallback;
    const XPixels x_pixels = allocate_palette(display, screen);
    paint_box(image.get(), x_pixels, box);
    OpenBox open{display,
                 open_box_window(display, screen, box),
                 DefaultGC(display, screen),
                 image.get(),
                 x_pixels,
                 box,
                 atom(display, "WM_DELETE_WINDOW"),
                 std::nullopt};
    return wait_for_answer(open, stop, bell);
}

}  // namespace console

#include "console/x11/error_dialog.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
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
#include <vector>

#include "console/text_screen.h"
#include "console/vga_font.h"
#include "console/x11/x_errors.h"

namespace console {

namespace {

// The box is drawn in the console's own palette and font, on whole 8x16
// cells, so it looks like part of the game and reads back like its screen.
enum class Colour : std::uint8_t { black = 0, blue = 1, light_grey = 7, white = 15 };
constexpr std::array box_colours{Colour::black, Colour::blue, Colour::light_grey, Colour::white};

struct Cell {
    std::uint8_t code = ' ';
    Colour foreground = Colour::black;
    Colour background = Colour::light_grey;
};

struct Button {
    DialogAnswer answer = DialogAnswer::ok;
    std::string_view label;
    int column = 0;  // first cell of the button on the button row
};

constexpr int button_cells = 8;
constexpr int button_gap_cells = 2;
constexpr int minimum_columns = 32;
constexpr int poll_interval_ms = 10;

// The whole box in cells: the caption bar, a blank row, the text, a blank
// row, the buttons and a blank row.
class BoxLayout {
public:
    explicit BoxLayout(const DialogRequest& request)
        : lines_(split_lines(request.text)), buttons_(buttons_for(request.buttons)) {
        measure(request.caption);
        place_buttons();
        paint(request.caption);
    }

    int width_px() const { return columns_ * cell_width; }
    int height_px() const { return rows_ * cell_height; }
    const std::vector<Button>& buttons() const { return buttons_; }

    Colour pixel(int x, int y) const {
        const Cell& cell =
            cells_[static_cast<std::size_t>((y / cell_height) * columns_ + x / cell_width)];
        bool lit = vga_font_8x16[cell.code][y % cell_height] & (0x80 >> (x % cell_width));
        return lit ? cell.foreground : cell.background;
    }

    const Button* button_at(int x, int y) const {
        if (y / cell_height != button_row_) return nullptr;
        for (const Button& button : buttons_)
            if (x >= button.column * cell_width && x < (button.column + button_cells) * cell_width)
                return &button;
        return nullptr;
    }

private:
    static std::vector<std::string> split_lines(std::string_view text) {
        std::vector<std::string> lines;
        for (std::size_t start = 0;;) {
            std::size_t end = text.find('\n', start);
            lines.emplace_back(text.substr(start, end - start));
            if (end == std::string_view::npos) return lines;
            start = end + 1;
        }
    }

    static std::vector<Button> buttons_for(DialogButtons buttons) {
        if (buttons == DialogButtons::yes_no)
            return {{DialogAnswer::yes, "Yes", 0}, {DialogAnswer::no, "No", 0}};
        return {{DialogAnswer::ok, "OK", 0}};
    }

    int button_row_cells() const {
        return static_cast<int>(buttons_.size()) * (button_cells + button_gap_cells) -
               button_gap_cells;
    }

    // Wide enough for the caption, the buttons and the longest line with a
    // margin; tall enough for the caption bar, the lines, the buttons and
    // the blank rows between.
    void measure(std::string_view caption) {
        columns_ = std::max(
            {minimum_columns, static_cast<int>(caption.size()) + 2, button_row_cells() + 4});
        for (const std::string& line : lines_)
            columns_ = std::max(columns_, static_cast<int>(line.size()) + 4);
        rows_ = static_cast<int>(lines_.size()) + 5;
        button_row_ = rows_ - 2;
    }

    // Centred on the button row.
    void place_buttons() {
        int column = (columns_ - button_row_cells()) / 2;
        for (Button& button : buttons_) {
            button.column = column;
            column += button_cells + button_gap_cells;
        }
    }

    void paint(std::string_view caption) {
        cells_.resize(static_cast<std::size_t>(columns_ * rows_));
        write(0, 0, std::string(columns_, ' '), Colour::white, Colour::blue);
        write(0, 1, caption, Colour::white, Colour::blue);
        for (int i = 0; i < static_cast<int>(lines_.size()); ++i)
            write(2 + i, 2, lines_[i], Colour::black, Colour::light_grey);
        for (const Button& button : buttons_) paint_button(button, &button == &buttons_.front());
    }

    // The default button stands out like the caption bar.
    void paint_button(const Button& button, bool is_default) {
        Colour foreground = is_default ? Colour::white : Colour::black;
        Colour background = is_default ? Colour::blue : Colour::white;
        write(button_row_, button.column, std::string(button_cells, ' '), foreground, background);
        int offset = (button_cells - static_cast<int>(button.label.size()) + 1) / 2;
        write(button_row_, button.column + offset, button.label, foreground, background);
    }

    void write(int row, int column, std::string_view text, Colour foreground, Colour background) {
        for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < columns_; ++i)
            cells_[static_cast<std::size_t>(row * columns_ + column) + i] =
                Cell{static_cast<std::uint8_t>(text[i]), foreground, background};
    }

    std::vector<std::string> lines_;
    std::vector<Button> buttons_;
    int columns_ = 0;
    int rows_ = 0;
    int button_row_ = 0;
    std::vector<Cell> cells_;
};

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

ImageHandle draw_box(Display* display, int screen, const BoxLayout& layout) {
    std::array<unsigned long, 16> x_pixels{};
    Colormap colormap = DefaultColormap(display, screen);
    for (Colour colour : box_colours) {
        std::uint32_t rgb = default_palette[static_cast<std::size_t>(colour)];
        XColor wanted{};
        wanted.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
        wanted.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
        wanted.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
        wanted.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(display, colormap, &wanted) != 0)
            x_pixels[static_cast<std::size_t>(colour)] = wanted.pixel;
        else
            x_pixels[static_cast<std::size_t>(colour)] =
                colour == Colour::black ? BlackPixel(display, screen) : WhitePixel(display, screen);
    }

    int width = layout.width_px(), height = layout.height_px();
    ImageHandle image(XCreateImage(display, DefaultVisual(display, screen),
                                   static_cast<unsigned int>(DefaultDepth(display, screen)),
                                   ZPixmap, 0, nullptr, static_cast<unsigned int>(width),
                                   static_cast<unsigned int>(height), 32, 0));
    if (!image) return image;
    // XDestroyImage frees the pixels with free().
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) *
                                                 static_cast<std::size_t>(height)));
    if (image->data == nullptr) return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            XPutPixel(image.get(), x, y, x_pixels[static_cast<std::size_t>(layout.pixel(x, y))]);
    return image;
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

Window open_box_window(Display* display, int screen, const BoxLayout& layout,
                       const std::string& caption) {
    Window root = RootWindow(display, screen);
    const std::optional<Window> game = find_game_window(display, root);
    const Area over = centring_area(display, screen, game);
    int width = layout.width_px(), height = layout.height_px();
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

// The answer an event gives, if any. Return takes the default button (the
// first); Escape and closing the box count as the default too, so that only
// a deliberate No ends the game.
std::optional<DialogAnswer> answer_to(XEvent& event, const BoxLayout& layout,
                                      const Button*& pressed, Atom delete_window) {
    const std::vector<Button>& buttons = layout.buttons();
    bool yes_no = buttons.size() == 2;
    switch (event.type) {
        case KeyPress:
            switch (XLookupKeysym(&event.xkey, 0)) {
                case XK_Return:
                case XK_KP_Enter:
                    return buttons.front().answer;
                case XK_Escape:
                    return buttons.front().answer;
                case XK_y:
                    if (yes_no) return DialogAnswer::yes;
                    break;
                case XK_n:
                    if (yes_no) return DialogAnswer::no;
                    break;
                case XK_Pause:
                    // The box has the keyboard, so the game's own watch for
                    // the Break key (Ctrl+Pause) cannot see it.
                    if (event.xkey.state & ControlMask) return DialogAnswer::ctrl_break;
                    break;
                default:
                    break;
            }
            break;
        case ButtonPress:
            if (event.xbutton.button == Button1)
                pressed = layout.button_at(event.xbutton.x, event.xbutton.y);
            break;
        case ButtonRelease:
            // A click answers when it is pressed and released on the same button.
            if (event.xbutton.button == Button1 && pressed != nullptr &&
                pressed == layout.button_at(event.xbutton.x, event.xbutton.y))
                return pressed->answer;
            pressed = nullptr;
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == delete_window)
                return buttons.front().answer;
            break;
        default:
            break;
    }
    return std::nullopt;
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
    const BoxLayout& layout;
    Atom delete_window;
    const Button* pressed = nullptr;  // the button a click began on
};

// Works off the events that have arrived: the focus once the box is mapped,
// the picture when it is exposed; the answer once an event gives one.
std::optional<DialogAnswer> handle_events(OpenBox& box) {
    while (XPending(box.display) > 0) {
        XEvent event{};
        XNextEvent(box.display, &event);
        if (event.type == MapNotify)
            XSetInputFocus(box.display, box.window, RevertToParent, CurrentTime);
        if (event.type == Expose && event.xexpose.count == 0)
            XPutImage(box.display, box.window, box.gc, box.image, 0, 0, 0, 0,
                      static_cast<unsigned int>(box.layout.width_px()),
                      static_cast<unsigned int>(box.layout.height_px()));
        if (auto answer = answer_to(event, box.layout, box.pressed, box.delete_window))
            return answer;
    }
    return std::nullopt;
}

// Polls rather than blocks, so that a stop of the program closes the box
// within a few milliseconds even when nobody answers it.
DialogAnswer wait_for_answer(OpenBox& box, const std::atomic<bool>& abandon) {
    while (!abandon) {
        if (auto answer = handle_events(box)) return *answer;
        pollfd incoming{ConnectionNumber(box.display), POLLIN, 0};
        poll(&incoming, 1, poll_interval_ms);
    }
    return DialogAnswer::abandoned;
}

}  // namespace

DialogAnswer show_error_dialog(const DialogRequest& request, const std::atomic<bool>& abandon) {
    write_report(request);
    std::lock_guard one_at_a_time(open_box);
    BoxLayout layout(request);
    DialogAnswer fallback = layout.buttons().front().answer;
    if (abandon) return DialogAnswer::abandoned;
    BoxConnection connection;
    Display* display = connection.display();
    if (display == nullptr) return fallback;

    int screen = DefaultScreen(display);
    ImageHandle image = draw_box(display, screen, layout);
    if (!image) return fallback;
    OpenBox box{display,
                open_box_window(display, screen, layout, request.caption),
                DefaultGC(display, screen),
                image.get(),
                layout,
                atom(display, "WM_DELETE_WINDOW")};
    return wait_for_answer(box, abandon);
}

}  // namespace console

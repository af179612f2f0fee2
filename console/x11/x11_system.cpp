#include "console/x11/x11_system.h"

#include "console/x11/error_dialog.h"
#include "console/x11/x_errors.h"
#include "console/x11/x_keymap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/eventfd.h>

#include <atomic>
#include <mutex>

namespace console {

X11System::X11System() : frame_signal_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

namespace {

// The keyboard's lock-key lights, as XkbGetIndicatorState reports them.
constexpr unsigned int caps_lock_light = 1u << 0;
constexpr unsigned int num_lock_light = 1u << 1;
constexpr unsigned int scroll_lock_light = 1u << 2;

// The keyboard's state is asked for at start-up on the main thread and then
// by the frame thread, so this has an X connection of its own that no other
// code shares. The lock keeps two askers of the keyboard off it at once.
class OwnConnection {
public:
    // Opened at start-up on the main thread, before any other thread runs.
    OwnConnection() : display_(XOpenDisplay(nullptr)) {
        // The keyboard's questions are not worth the game: an error on them
        // is only logged.
        if (display_ != nullptr) ignore_x_errors_of(display_, "keyboard state");
    }
    ~OwnConnection() {
        if (display_) XCloseDisplay(display_);
    }
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    KeyboardState read_keyboard() {
        std::lock_guard guard(lock_);
        KeyboardState state;
        if (display_ == nullptr) return state;
        unsigned int indicators = 0;
        XkbGetIndicatorState(display_, XkbUseCoreKbd, &indicators);
        state.caps_lock = (indicators & caps_lock_light) != 0;
        state.num_lock = (indicators & num_lock_light) != 0;
        state.scroll_lock = (indicators & scroll_lock_light) != 0;
        KeyBitmap keys = {};
        XQueryKeymap(display_, keys);
        auto down = [&](KeySym keysym) { return physical_key_down(display_, keys, keysym); };
        state.shift_left = down(XK_Shift_L);
        state.shift_right = down(XK_Shift_R);
        state.ctrl_left = down(XK_Control_L);
        state.ctrl_right = down(XK_Control_R);
        state.alt_left = down(XK_Alt_L);
        state.alt_right = down(XK_Alt_R);
        return state;
    }

private:
    std::mutex lock_;
    Display* display_;
};

// Without a display there is no state to read and no window to tell;
// freeglut reports that.
OwnConnection& own_connection() {
    static OwnConnection connection;
    return connection;
}

}  // namespace

DialogAnswer X11System::show_dialog(const DialogRequest& request, DialogStop stop) {
    return show_error_dialog(request, stop, *this);
}

KeyboardState X11System::keyboard_state() { return own_connection().read_keyboard(); }

// One write, which wakes the main thread: nothing goes through the X server
// until the window draws.
void X11System::frame_published() { eventfd_write(frame_signal_, 1); }

}  // namespace console

#include "console/linux/key_watcher.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <thread>

#include "console/key_queue.h"
#include "console/linux/x_errors.h"

namespace console {

namespace {

constexpr std::array held_modifiers{key::shift_left, key::shift_right, key::ctrl_left,
                                    key::ctrl_right, key::alt_left,    key::alt_right};

class KeyWatcher {
public:
    KeyWatcher(KeyQueue& keys, Display* display) : keys_(keys), display_(display) {}

    [[noreturn]] void run() {
        const int fd = ConnectionNumber(display_);
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event{};
                XNextEvent(display_, &event);
                handle(event);
            }
            // A lost server shows as a readable socket; the next XPending
            // then ends the process through the I/O error handler.
            pollfd ready{fd, POLLIN, 0};
            poll(&ready, 1, -1);
        }
    }

private:
    void handle(XEvent& event) {
        switch (event.type) {
            case KeyPress:
                press(event.xkey);
                break;
            case KeyRelease:
                release(event.xkey);
                break;
            case FocusOut:
                if (event.xfocus.detail != NotifyInferior) release_held_modifiers();
                break;
            default:
                break;
        }
    }

    void press(XKeyEvent& event) {
        // XLookupString applies Ctrl, which turns the Pause key into Break.
        KeySym keysym = NoSymbol;
        char text[8] = {};
        XLookupString(&event, text, sizeof text, &keysym, nullptr);
        std::int32_t code = 0;
        if (keysym == XK_Pause) code = key::pause;
        if (keysym == XK_Break) code = key::ctrl_break;
        if (code == 0) return;
        pressed_[event.keycode] = code;
        keys_.key_pressed(code);
    }

    // Ctrl may go up before the Pause key, so the release is matched to its
    // press by the physical key rather than looked up again.
    void release(XKeyEvent& event) {
        auto found = pressed_.find(event.keycode);
        if (found == pressed_.end()) return;
        std::int32_t code = found->second;
        pressed_.erase(found);
        keys_.key_released(code);
    }

    void release_held_modifiers() {
        for (std::int32_t code : held_modifiers)
            if (keys_.key_held(code)) keys_.key_released(code);
    }

    KeyQueue& keys_;
    Display* display_;
    std::map<unsigned int, std::int32_t> pressed_;  // keycode -> code sent for its press
};

}  // namespace

void start_key_watcher(KeyQueue& keys, const char* display_name, unsigned long window) {
    Display* display = XOpenDisplay(display_name);
    if (display == nullptr) {
        std::fprintf(stderr,
                     "key watcher: cannot open the display; Pause and Ctrl+Break "
                     "will not work\n");
        return;
    }
    // Errors of the watcher's own requests (the game window already gone,
    // say) are only logged.
    ignore_x_errors_of(display, "key watcher");
    // Without this the connection sees a phantom release before every
    // auto-repeated press.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    // Never ButtonPressMask: only one client may select it, and freeglut has.
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask | FocusChangeMask);
    XFlush(display);
    std::thread([&keys, display] { KeyWatcher(keys, display).run(); }).detach();
}

}  // namespace console

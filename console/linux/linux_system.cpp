#include "console/linux/linux_system.h"

#include "console/linux/error_dialog.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace console {

namespace {

// The keyboard's state is asked for at start-up on the main thread and then
// by the frame thread, so it has an X connection of its own that no other
// code shares; the lock keeps two askers off it at once.
class KeyboardConnection {
public:
    KeyboardConnection() : display_(XOpenDisplay(nullptr)) {}
    ~KeyboardConnection() {
        if (display_) XCloseDisplay(display_);
    }
    KeyboardConnection(const KeyboardConnection&) = delete;
    KeyboardConnection& operator=(const KeyboardConnection&) = delete;

    KeyboardState read() {
        std::lock_guard guard(lock_);
        KeyboardState state;
        if (display_ == nullptr) return state;
        unsigned int indicators = 0;
        XkbGetIndicatorState(display_, XkbUseCoreKbd, &indicators);
        state.caps_lock = (indicators & 1u) != 0;
        state.num_lock = (indicators & 2u) != 0;
        state.scroll_lock = (indicators & 4u) != 0;
        char keys[32] = {};
        XQueryKeymap(display_, keys);
        auto down = [&](KeySym keysym) {
            KeyCode keycode = XKeysymToKeycode(display_, keysym);
            return keycode != 0 && (keys[keycode / 8] >> (keycode % 8) & 1) != 0;
        };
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

}  // namespace

std::int64_t LinuxSystem::monotonic_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::time_t LinuxSystem::calendar_time() { return std::time(nullptr); }

std::optional<std::int32_t> LinuxSystem::local_seconds_of_day(std::time_t when) {
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return std::nullopt;
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

void LinuxSystem::sleep_ms(std::int64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void LinuxSystem::yield() { std::this_thread::yield(); }

DialogAnswer LinuxSystem::show_dialog(const DialogRequest& request,
                                      const std::atomic<bool>& abandon) {
    return show_error_dialog(request, abandon);
}

KeyboardState LinuxSystem::keyboard_state() {
    // Without a display there is no state to read; freeglut reports that.
    static KeyboardConnection connection;
    return connection.read();
}

void LinuxSystem::park_thread() {
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(16));
}

void LinuxSystem::exit_process(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

}  // namespace console

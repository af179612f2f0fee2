#include "console/linux/linux_system.h"

#include "console/linux/error_dialog.h"
#include "console/linux/x_errors.h"
#include "console/linux/x_keymap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace console {

namespace {

// The keyboard's lock-key lights, as XkbGetIndicatorState reports them.
constexpr unsigned int caps_lock_light = 1u << 0;
constexpr unsigned int num_lock_light = 1u << 1;
constexpr unsigned int scroll_lock_light = 1u << 2;

// The keyboard's state is asked for at start-up on the main thread and then
// by the frame thread, and both frame builders announce new frames to the
// window, so this has an X connection of its own that no other code shares.
// The lock keeps two askers of the keyboard off it at once; announcing needs
// no reply and takes no lock.
class OwnConnection {
public:
    // Opened at start-up on the main thread, before any other thread runs.
    OwnConnection() : display_(XOpenDisplay(nullptr)) {
        // A frame may be announced to a window that is just being destroyed;
        // that error is only logged.
        if (display_ != nullptr) ignore_x_errors_of(display_, "keyboard state");
    }
    ~OwnConnection() {
        if (display_) XCloseDisplay(display_);
    }
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    void set_frame_window(Window window) { frame_window_ = window; }

    // An expose of the whole window: freeglut then runs the display callback,
    // which shows the newest frame. The main thread needs no timer to look
    // for frames and sleeps while none comes.
    void announce_frame() {
        const Window window = frame_window_;
        if (display_ == nullptr || window == 0) return;
        XEvent expose{};
        expose.xexpose.type = Expose;
        expose.xexpose.window = window;
        expose.xexpose.count = 0;
        XSendEvent(display_, window, False, NoEventMask, &expose);
        XFlush(display_);
    }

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
    std::atomic<Window> frame_window_{0};
};

// Without a display there is no state to read and no window to tell;
// freeglut reports that.
OwnConnection& own_connection() {
    static OwnConnection connection;
    return connection;
}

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

bool LinuxSystem::wait(Wakeup& wakeup, std::uint64_t seen, std::int64_t deadline_ms) {
    std::unique_lock guard(wakeup.lock);
    const auto moved = [&] { return wakeup.count() != seen; };
    if (deadline_ms == no_deadline) {
        wakeup.moved.wait(guard, moved);
        return true;
    }
    // The deadline is a reading of monotonic_ms, which is this clock's.
    const std::chrono::steady_clock::time_point deadline{std::chrono::milliseconds(deadline_ms)};
    return wakeup.moved.wait_until(guard, deadline, moved);
}

DialogAnswer LinuxSystem::show_dialog(const DialogRequest& request,
                                      const std::atomic<bool>& abandon) {
    return show_error_dialog(request, abandon);
}

KeyboardState LinuxSystem::keyboard_state() { return own_connection().read_keyboard(); }

void LinuxSystem::frame_published() { own_connection().announce_frame(); }

void LinuxSystem::set_frame_window(unsigned long window) {
    own_connection().set_frame_window(window);
}

void LinuxSystem::park_thread() {
    // Nothing wakes it: the process's exit ends the thread.
    Wakeup never;
    for (;;) wait(never, never.count(), no_deadline);
}

void LinuxSystem::exit_process(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

}  // namespace console

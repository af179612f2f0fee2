#include "console/x11/key_watcher.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>
#include <utility>

#include "console/key_queue.h"
#include "console/x11/x_errors.h"

namespace console {

namespace {

constexpr std::array held_modifiers{key::shift_left, key::shift_right, key::ctrl_left,
                                    key::ctrl_right, key::alt_left,    key::alt_right};

// The lock keys' toggles from the keyboard's own state: Caps Lock and Num
// Lock as locked modifiers, Scroll Lock (no modifier of its own) as its light.
class LockState {
public:
    explicit LockState(Display* display)
        : num_lock_mask_(XkbKeysymToModifiers(display, XK_Num_Lock)) {}

    // The state now. Asked on the connection whose events report each later
    // change, so that no change falls between the two.
    const LockToggles& read(Display* display) {
        XkbStateRec state{};
        XkbGetState(display, XkbUseCoreKbd, &state);
        unsigned int lights = 0;
        XkbGetIndicatorState(display, XkbUseCoreKbd, &lights);
        take_locked_modifiers(state.locked_mods);
        take_lights(lights);
        return toggles_;
    }

    // A change of the locked modifiers. True when Num Lock is the one that
    // switched.
    bool take_locked_modifiers(unsigned int locked) {
        const bool num_lock_was = toggles_.num_lock;
        toggles_.caps_lock = (locked & LockMask) != 0;
        toggles_.num_lock = num_lock_mask_ != 0 && (locked & num_lock_mask_) != 0;
        return toggles_.num_lock != num_lock_was;
    }
    void take_lights(unsigned int lights) {
        toggles_.scroll_lock = (lights & scroll_lock_light) != 0;
    }
    const LockToggles& toggles() const { return toggles_; }

private:
    static constexpr unsigned int scroll_lock_light = 4;
    unsigned int num_lock_mask_;
    LockToggles toggles_;
};

// Runs on its own thread and connection. Everything it reports comes from
// that connection's events, which the server sends in the order things
// happened: a lock key's change arrives with the modifiers held at that key,
// after the key events before it and before those after it. A reading of the
// keyboard taken apart from the events, as a poll would take it, cannot tell
// which key events it is older or newer than.
class KeyWatcher {
public:
    KeyWatcher(KeyQueue& keys, Display* display, int xkb_event_type, LockState locks, Window window,
               std::function<void()> destroyed)
        : keys_(keys),
          display_(display),
          xkb_event_type_(xkb_event_type),
          locks_(locks),
          window_(window),
          destroyed_(std::move(destroyed)) {}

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
        if (event.type == xkb_event_type_) {
            keyboard_state_changed(reinterpret_cast<const XkbEvent&>(event));
            return;
        }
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
            case FocusIn:
                if (event.xfocus.detail != NotifyInferior) keys_.record_held_modifiers();
                break;
            case DestroyNotify:
                if (event.xdestroywindow.window == window_) destroyed_();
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

    // Num Lock pressed with Ctrl held is the PC keyboard's other Pause key;
    // the state change says which modifiers the keyboard held at that key.
    void keyboard_state_changed(const XkbEvent& event) {
        if (event.any.xkb_type == XkbStateNotify) {
            const bool num_lock_switched = locks_.take_locked_modifiers(event.state.locked_mods);
            const bool with_ctrl = num_lock_switched && (event.state.base_mods & ControlMask) != 0;
            keys_.sync_lock_keys(locks_.toggles(), with_ctrl);
        } else if (event.any.xkb_type == XkbIndicatorStateNotify) {
            locks_.take_lights(event.indicators.state);
            keys_.sync_lock_keys(locks_.toggles(), false);
        }
    }

    // The window may have reported some of these releases already, or report
    // them as this runs: each goes once.
    void release_held_modifiers() {
        for (std::int32_t code : held_modifiers) keys_.release_held_key(code);
    }

    KeyQueue& keys_;
    Display* display_;
    int xkb_event_type_;
    LockState locks_;
    std::map<unsigned int, std::int32_t> pressed_;  // keycode -> code sent for its press
    Window window_;
    std::function<void()> destroyed_;
};

}  // namespace

void start_key_watcher(KeyQueue& keys, const char* display_name, unsigned long window,
                       std::function<void()> destroyed) {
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
    int xkb_event_type = -1;
    int opcode = 0, xkb_error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &xkb_event_type, &xkb_error, &major, &minor)) {
        std::fprintf(stderr, "key watcher: no keyboard extension; the lock keys will not work\n");
        xkb_event_type = -1;
    }
    // Without this the connection sees a phantom release before every
    // auto-repeated press.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    // Never ButtonPressMask: only one client may select it, and freeglut has.
    // The structure's events bring the window's destruction.
    XSelectInput(display, window,
                 KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
    LockState locks(display);
    if (xkb_event_type >= 0) {
        XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask,
                              XkbModifierLockMask);
        XkbSelectEventDetails(display, XkbUseCoreKbd, XkbIndicatorStateNotify, XkbAllIndicatorsMask,
                              XkbAllIndicatorsMask);
        // A lock key may have changed since start-up; later changes come as events.
        keys.sync_lock_keys(locks.read(display), false);
    }
    std::thread([&keys, display, xkb_event_type, locks, window, destroyed] {
        KeyWatcher(keys, display, xkb_event_type, locks, window, destroyed).run();
    }).detach();
}

}  // namespace console

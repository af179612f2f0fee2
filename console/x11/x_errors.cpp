/*
 * Keeps a small table of X connections and answers Xlib's error callback from it. Registering
 * fills a free slot under a mutex; the callback searches the slots through atomics alone, without
 * that mutex, and passes errors of connections it doesn't find to the earlier handler.
 */
#include "console/x11/x_errors.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace console {

namespace {

// The key watcher, the keyboard-state connection and one error box at a time.
constexpr std::size_t connection_slots = 4;

struct Registration {
    std::atomic<Display*> display{nullptr};
    std::atomic<const char*> owner{nullptr};
};

// Read by the handler on whichever thread's connection had the error.
std::array<Registration, connection_slots> registrations;
std::atomic<XErrorHandler> handler_before{nullptr};
std::mutex registering;

int on_x_error(Display* display, XErrorEvent* error) {
    for (const Registration& registration : registrations) {
        if (registration.display.load() != display) continue;
        if (const char* owner = registration.owner.load()) {
            char text[256] = {};
            XGetErrorText(display, error->error_code, text, sizeof text);
            std::fprintf(stderr, "%s: X error ignored: %s\n", owner, text);
        }
        return 0;
    }
    const XErrorHandler before = handler_before.load();
    return before ? before(display, error) : 0;
}

}  // namespace

void ignore_x_errors_of(Display* display, const char* owner) {
    std::lock_guard guard(registering);
    static std::once_flag installed;
    // Once only: a second XSetErrorHandler call would return on_x_error itself as the earlier
    // handler, and forwarding would then recurse without end.
    std::call_once(installed, [] { handler_before = XSetErrorHandler(on_x_error); });
    for (Registration& registration : registrations) {
        if (registration.display.load() != nullptr) continue;
        // Owner goes in before display, since a matching display is what makes the callback read
        // the owner.
        registration.owner = owner;
        registration.display = display;
        return;
    }
    // With all four slots taken the connection stays unregistered, so its errors take the
    // forwarding path.
    std::fprintf(stderr, "%s: too many X connections to watch for errors\n",
                 owner ? owner : "error box");
}

void stop_ignoring_x_errors_of(Display* display) {
    std::lock_guard guard(registering);
    for (Registration& registration : registrations)
        if (registration.display.load() == display) registration.display = nullptr;
}

}  // namespace console

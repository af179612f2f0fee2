#pragma once

#include "console/system.h"

namespace console {

// The game's System: the monotonic clock, the C library's calendar, real
// sleeps and waits, the Xlib error dialog, the X keyboard's state, exposes that wake the
// window for new frames, and _exit.
class LinuxSystem : public System {
public:
    std::int64_t monotonic_ms() override;
    std::time_t calendar_time() override;
    std::optional<std::int32_t> local_seconds_of_day(std::time_t when) override;
    void sleep_ms(std::int64_t ms) override;
    void yield() override;
    // On the wake-up's condition variable, against the monotonic clock.
    bool wait(Wakeup& wakeup, std::uint64_t seen, std::int64_t deadline_ms) override;
    DialogAnswer show_dialog(const DialogRequest& request,
                             const std::atomic<bool>& abandon) override;
    KeyboardState keyboard_state() override;
    void frame_published() override;
    // The window that frame_published wakes: its X id once it exists, 0 once
    // it is gone.
    void set_frame_window(unsigned long window);
    [[noreturn]] void park_thread() override;
    [[noreturn]] void exit_process(int status) override;
};

}  // namespace console

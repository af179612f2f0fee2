#pragma once

#include "console/system.h"

namespace console {

// What every Unix front end's System shares: the monotonic clock, the C
// library's calendar, real sleeps and waits, parking a thread and the one
// exit (end_process).
// A front end adds the dialog, the keyboard's state and how it learns of
// new frames.
class PosixSystem : public System {
public:
    std::int64_t monotonic_ms() override;
    std::int64_t calendar_ms() override;
    std::optional<std::int32_t> local_seconds_of_day(std::time_t when) override;
    void sleep_ms(std::int64_t ms) override;
    void yield() override;
    // On the wake-up's condition variable, against the monotonic clock.
    bool wait(Wakeup& wakeup, std::uint64_t seen, std::int64_t deadline_ms) override;
    // Routes the arithmetic trap to the console's error report. Here, on the
    // front end's thread before the console's threads run, starting the
    // report's thread is off the program's way to its first screen, which
    // it took a tenth of a millisecond of.
    void attach(Console& console) override;
    // Names the thread, as a player's process list shows it.
    void thread_started(ConsoleThread thread) override;
    [[noreturn]] void park_thread() override;
    [[noreturn]] void exit_process(int status) override;
};

}  // namespace console

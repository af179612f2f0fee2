#include "console/frame_thread.h"

#include <cstdlib>

#include "console/console.h"

namespace console {

namespace {
constexpr int park_poll_ms = 16;
constexpr int pass_ms = 16;
}  // namespace

void run_frame_thread() {
    Console& c = current();
    bool odd = false;
    for (;;) {
        if (c.life.close_requested) run_stop_sequence();
        // One sleep a pass: the sleeps end within a fraction of a millisecond
        // of their time, and every wake-up costs more processor time than an
        // idle pass's work.
        c.system.sleep_ms(pass_ms);
        if (c.life.stop_requested) run_stop_sequence();
        odd = !odd;
        if (odd) {
            // Only the program thread moves presentation out of manual, so
            // once this sees it not manual the builder is this thread's.
            if (c.life.display_mode != DisplayMode::manual) build_frame();
        } else {
            sync_lock_keys();
        }
    }
}

void run_stop_sequence() {
    Console& c = current();
    c.life.exiting = true;
    c.life.attention = true;
    wake_key_waiters();
    while (!c.life.program_parked) c.system.sleep_ms(park_poll_ms);
    c.system.exit_process(c.life.stopped_by_error ? exit_failed : exit_orderly);
    std::abort();  // the compiler cannot see through the virtual call
}

}  // namespace console

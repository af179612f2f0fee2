#include "console/frame_thread.h"

#include <cstdlib>

#include "console/console.h"

namespace console {

namespace {
constexpr int park_poll_ms = 16;
}

void run_frame_thread() {
    Console& c = current();
    bool odd = false;
    for (;;) {
        if (c.life.close_requested) run_stop_sequence();
        // Two sleeps make a pass of about 16 ms with the 1 ms granularity
        // that the sleeps are known to have.
        c.system.sleep_ms(15);
        c.system.sleep_ms(1);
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

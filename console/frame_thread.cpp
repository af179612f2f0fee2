#include "console/frame_thread.h"

#include <cstdlib>

#include "console/frame_ring.h"
#include "console/key_queue.h"
#include "console/lifecycle.h"
#include "console/system.h"

namespace console {

namespace {
constexpr int park_poll_ms = 16;
constexpr int pass_ms = 16;
}  // namespace

void run_frame_thread(FrameThreadParts parts) {
    Lifecycle& life = parts.life;
    bool odd = false;
    for (;;) {
        if (life.close_requested) run_stop_sequence(parts);
        // One sleep a pass: every wake-up costs more processor time than an
        // idle pass's work.
        parts.system.sleep_ms(pass_ms);
        if (life.stop_requested) run_stop_sequence(parts);
        // A frame every second pass; the passes between only watch for a stop.
        // (The lock keys are not polled here: the key watcher reports their
        // changes in order with the key events.)
        odd = !odd;
        // Only the program thread moves presentation out of manual, so once
        // this sees it not manual the builder is this thread's.
        if (odd && life.display_mode != DisplayMode::manual) parts.builder.build_frame();
    }
}

void run_stop_sequence(FrameThreadParts parts) {
    Lifecycle& life = parts.life;
    life.exiting = true;
    life.attention = true;
    parts.keys.wake_key_waiters();
    while (!life.program_parked) parts.system.sleep_ms(park_poll_ms);
    parts.system.exit_process(life.stopped_by_error ? exit_failed : exit_orderly);
    std::abort();  // the compiler cannot see through the virtual call
}

}  // namespace console

#include "console/frame_thread.h"

#include <cstdint>
#include <cstdlib>

#include "console/frame_ring.h"
#include "console/lifecycle.h"
#include "console/system.h"

namespace console {

namespace {

// At most 30 frames a second, the command entry's rate: 1000 / 30 ms,
// rounded up so that the rate stays under it.
constexpr std::int64_t shortest_frame_gap_ms = 34;

// The builder skips a frame while the ring has no free slot; the frame is
// then still owed once the window has taken some.
bool ring_full(const FrameRing& ring) {
    const int oldest = ring.oldest;
    return oldest != 0 && ring.newest % FrameRing::slot_count + 1 == oldest;
}

}  // namespace

void run_frame_thread(FrameThreadParts parts) {
    Lifecycle& life = parts.life;
    System& system = parts.system;
    bool owed = true;  // the first frame
    std::int64_t next_frame_ms = 0;
    for (;;) {
        const std::uint64_t seen = life.frame_wakeup.count();
        if (life.close_requested || life.stop_requested) run_stop_sequence(parts);
        std::int64_t deadline_ms = no_deadline;
        // Only the program thread moves presentation out of manual, so once
        // this sees it not manual the builder is this thread's.
        if (life.display_mode != DisplayMode::manual &&
            (owed || life.page_changed || life.display_mode == DisplayMode::switching)) {
            const std::int64_t now_ms = system.monotonic_ms();
            if (now_ms >= next_frame_ms) {
                life.page_changed = false;
                parts.builder.build_frame();
                next_frame_ms = now_ms + shortest_frame_gap_ms;
                owed = ring_full(parts.frames);
                continue;  // the page may have changed while it was copied
            }
            deadline_ms = next_frame_ms;
        }
        // (The lock keys are not polled here: the key watcher reports their
        // changes in order with the key events.)
        system.wait(life.frame_wakeup, seen, deadline_ms);
    }
}

void run_stop_sequence(FrameThreadParts parts) {
    Lifecycle& life = parts.life;
    life.exiting = true;
    life.attention = true;
    // Ends the program thread's waits: it then parks at once.
    life.program_wakeup.notify();
    for (;;) {
        const std::uint64_t seen = life.frame_wakeup.count();
        if (life.program_parked) break;
        parts.system.wait(life.frame_wakeup, seen, no_deadline);
    }
    parts.system.exit_process(life.stopped_by_error ? exit_failed : exit_orderly);
    std::abort();  // the compiler cannot see through the virtual call
}

}  // namespace console

#include "console/frame_thread.h"

#include <algorithm>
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
// A page changes in bursts of calls (a pass of a loop, a screen printed line
// by line): the frame waits this long after the first change it shows, so
// that it shows the burst done rather than its first call.
constexpr std::int64_t page_settle_ms = 4;

// The program replaces the start-up screen at once (the game's first
// statement sets its screen mode): the first frame waits this long for the
// program's first page, so that the window's first picture is that page,
// at the size the window keeps, and not a start-up screen of another size.
// A program that leaves the start-up screen standing gets its frame then.
constexpr std::int64_t start_up_screen_ms = 500;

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
    // When a frame that no page change asked for is due (the first, or one
    // the full ring held back); no_deadline: none is.
    std::int64_t owed_ms = system.monotonic_ms() + start_up_screen_ms;
    std::int64_t next_frame_ms = 0;
    std::int64_t settled_ms = -1;  // when the change seen settles; -1: none seen
    for (;;) {
        const std::uint64_t seen = life.frame_wakeup.count();
        if (life.close_requested || life.stop_requested) run_stop_sequence(parts);
        std::int64_t deadline_ms = no_deadline;
        // Only the program thread moves presentation out of manual, so once
        // this sees it not manual the builder is this thread's. A hand-over
        // and a screen-mode change keep the program thread waiting, so they
        // have no burst to settle: they are answered at once.
        const bool switching =
            life.display_mode == DisplayMode::switching || parts.builder.mode_change_asked();
        const bool changed = life.page_changed;
        if (life.display_mode != DisplayMode::manual &&
            (owed_ms != no_deadline || changed || switching)) {
            const std::int64_t now_ms = system.monotonic_ms();
            if (changed && settled_ms < 0) settled_ms = now_ms + page_settle_ms;
            // The program sleeps until a key: its burst is done.
            if (changed && life.page_settled) settled_ms = std::min(settled_ms, now_ms);
            const std::int64_t wanted_ms =
                switching ? now_ms : std::min(owed_ms, changed ? settled_ms : no_deadline);
            const std::int64_t due_ms = std::max(next_frame_ms, wanted_ms);
            if (now_ms >= due_ms) {
                life.page_changed = false;
                settled_ms = -1;
                const int newest = parts.frames.newest;
                parts.builder.build_frame();
                // A pass that built nothing (it stood aside for a screen-mode
                // change, or the page had not changed) holds back no frame.
                if (parts.frames.newest != newest) next_frame_ms = now_ms + shortest_frame_gap_ms;
                // A full ring is looked at again a frame later.
                owed_ms = ring_full(parts.frames) ? now_ms + shortest_frame_gap_ms : no_deadline;
                continue;  // the page may have changed while it was copied
            }
            deadline_ms = due_ms;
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
    // Ends the program thread's waits and an open error box: it then parks
    // at once.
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

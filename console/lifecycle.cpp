#include "console/lifecycle.h"

#include <cstdlib>

#include "console/system.h"

namespace console {

void request_stop(Lifecycle& life) {
    life.stop_requested = true;
    life.frame_wakeup.notify();
}

void request_close(Lifecycle& life) {
    life.close_requested = true;
    life.frame_wakeup.notify();
}

void note_page_changed(Lifecycle& life) {
    // Before page_changed: the frame thread, which looks at page_changed
    // first, never sees this change with the last burst's settled mark.
    life.page_settled = false;
    // In manual presentation the program thread builds each frame itself.
    // Only the program thread moves presentation out of manual, and this is
    // the program thread, so the look cannot go stale.
    if (life.display_mode.load() == DisplayMode::manual) return;
    // One wake-up until the frame thread takes the change: a page printed in
    // a burst of calls wakes it once, not once a call.
    if (!life.page_changed.exchange(true)) life.frame_wakeup.notify();
}

void note_page_settled(Lifecycle& life) {
    if (!life.page_changed || life.page_settled.exchange(true)) return;
    life.frame_wakeup.notify();
}

void present_automatically(Lifecycle& life) {
    life.display_mode = DisplayMode::automatic;
    // Whatever page_changed says: a change noted just before the hand-over
    // to manual may have left it set with no frame to come of it.
    life.page_changed = true;
    life.frame_wakeup.notify();
}

void park_program(Lifecycle& life, System& system) {
    life.program_parked = true;
    life.frame_wakeup.notify();
    system.park_thread();
    std::abort();  // the compiler cannot see through the virtual call
}

}  // namespace console

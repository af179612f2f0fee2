#pragma once

#include <atomic>

#include "console/wakeup.h"

namespace console {

// Who builds frames: the frame thread on its own (automatic), the program
// thread through present_screen (manual), or the hand-over between them.
enum class DisplayMode : int { manual = 0, automatic = 1, switching = -1 };

// The flags the three threads share. Each is written by the threads named and
// polled by the others; once set, a flag stays set, except attention and paused.
struct Lifecycle {
    // Set by raise_error, the pause key and the stop sequence; cleared by
    // statement_check on the program thread.
    std::atomic<bool> attention{false};
    // Set by the pause key, cleared by the next key (main thread).
    std::atomic<bool> paused{false};
    // Set by end_program, the error report's No and Ctrl+Break; read by the frame thread.
    std::atomic<bool> stop_requested{false};
    // Set with stop_requested when the player stops the game at an error
    // report: the process then ends with the failure status.
    std::atomic<bool> stopped_by_error{false};
    // Set by the window's close request (main thread); read by the frame thread.
    std::atomic<bool> close_requested{false};
    // Set by the stop sequence, which then notifies program_wakeup; the
    // program thread must park, and an open error box gives up.
    std::atomic<bool> exiting{false};
    // Set by park_program; the stop sequence waits for it.
    std::atomic<bool> program_parked{false};
    std::atomic<DisplayMode> display_mode{DisplayMode::automatic};
    // Set at start-up just before the frame thread starts; from then on a
    // screen-mode change must hand-shake with the frame builder.
    std::atomic<bool> frame_building_enabled{false};
    // Set by the program thread when the page changed while presentation is
    // automatic (or a hand-over wants a frame); cleared by the frame thread
    // just before it builds.
    std::atomic<bool> page_changed{false};
    // Set by the program thread when it goes to sleep waiting for a key with
    // a change not yet framed: the page stands still until the key comes, so
    // the frame need not wait for the burst to settle. Cleared by the next
    // change.
    std::atomic<bool> page_settled{false};

    // The frame thread sleeps on this. Notified by a changed page (once
    // until the frame thread takes page_changed), a hand-over of
    // presentation, a screen-mode change's request, a stop or close request
    // and the program thread parking.
    Wakeup frame_wakeup;
    // The program thread sleeps on this, and so does an open error box,
    // whichever thread shows it. Notified by every key press (the end of a
    // pause among them), the builder's answers (presentation taken over,
    // the pages let go) and the stop sequence.
    Wakeup program_wakeup;
};

class System;

// Set the flag and wake the frame thread, which runs the stop sequence.
void request_stop(Lifecycle& life);
void request_close(Lifecycle& life);

// The program thread's page changed: the frame thread builds a frame of it,
// unless the program thread presents its frames itself.
void note_page_changed(Lifecycle& life);
// Program thread, going to sleep until a key comes: a change not yet framed
// is framed at once.
void note_page_settled(Lifecycle& life);
// Program thread: hands presentation back to the frame thread, which builds
// a frame of the page as it stands now.
void present_automatically(Lifecycle& life);

// Program thread only: stops the thread for good at a safe point. Never returns.
[[noreturn]] void park_program(Lifecycle& life, System& system);

}  // namespace console

#pragma once

#include "console/clock.h"
#include "console/error_report.h"
#include "console/frame_ring.h"
#include "console/frame_thread.h"
#include "console/key_queue.h"
#include "console/lifecycle.h"
#include "console/system.h"
#include "console/text_screen.h"

namespace console {

// Every object of the console, one instance each, created at start-up and
// kept until the process exits, each given the neighbours it works with.
// Tests make a fresh one for each case.
struct Console {
    explicit Console(System& system);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    ~Console();

    FrameThreadParts frame_thread_parts() { return {life, system, builder, frames}; }

    System& system;
    Lifecycle life;
    PendingError error{life, system};
    TextScreen screen{life, error, system};
    KeyQueue keys{life, error, system};
    Clock clock{life, system, error};
    FrameRing frames;
    FrameBuilder builder{screen, frames, life, system};
};

// The console the game's operations (operations.h) work on. There is exactly
// one at a time: the constructor installs it and the destructor removes it.
// Without one this ends the process with a message.
Console& current();

}  // namespace console

#pragma once

#include "console/clock.h"
#include "console/error_report.h"
#include "console/frame_ring.h"
#include "console/key_queue.h"
#include "console/lifecycle.h"
#include "console/system.h"
#include "console/text_screen.h"

namespace console {

// Every object of the console, one instance each, created at start-up and
// kept until the process exits. Tests make a fresh one for each case.
struct Console {
    explicit Console(System& system);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    ~Console();

    System& system;
    Lifecycle life;
    PendingError error;
    TextScreen screen;
    KeyQueue keys;
    Clock clock;
    FrameRing frames;
    FrameShadow shadow;
};

// The console the operations work on. There is exactly one at a time: the
// constructor installs it and the destructor removes it.
Console& current();

// True when the program thread must look at statement_check.
inline bool attention() { return current().life.attention.load(std::memory_order_relaxed); }

}  // namespace console

#pragma once

#include "console/frame_ring.h"

namespace console {

struct Console;
class System;

// The one start-up of every front end: builds the Console on `system`
// (attached to it before any thread runs), runs init_keyboard_and_clock,
// prepares the start-up screen, and starts the program thread, which runs
// `program` and then parks, and the frame thread. The front end then runs
// its own event loop. The console is never destroyed: the process ends with
// _exit while the threads still use it.
Console& start_console(System& system, void (*program)(), FrontEnd front_end);

// Takes the clock base, records the modifier and lock keys already held and
// empties the KeyQueue. Start-up, before the program thread runs.
void init_keyboard_and_clock(Console& console);

}  // namespace console

#pragma once

namespace console {

// The console's start-up: the keyboard and clock, the start-up screen, the
// program thread running `program`, the frame thread, then the window and
// its event loop on the calling (main) thread. The process ends in the stop
// sequence; this never returns.
[[noreturn]] void run_console(int argc, char** argv, void (*program)());

}  // namespace console

#pragma once

namespace console {

// The console's start-up in a text terminal instead of a window: the same
// keyboard, clock, screen and threads, with the visible page shown as
// character cells and keys read from the terminal on the calling (main)
// thread. The process ends in the stop sequence; this never returns.
[[noreturn]] void run_terminal_console(int argc, char** argv, void (*program)());

}  // namespace console

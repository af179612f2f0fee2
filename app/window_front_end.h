#pragma once

// The window front end, loaded from its module and run: the game links no X,
// GL or freeglut library of its own, so that --terminal, --help and
// --version load none. A module that cannot be loaded is reported on stderr
// and ends the game as a missing display does. Never returns.
[[noreturn]] void run_window_front_end(int argc, char** argv, void (*program)());

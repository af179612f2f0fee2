/*
 * Hands its arguments unchanged to run_console, which does not return.
 */
#include "console/x11/window_module.h"

#include "console/x11/window.h"

extern "C" void one_shot_before_dawn_window(int argc, char** argv, void (*program)()) {
    console::run_console(argc, argv, program);
}

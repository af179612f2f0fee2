/*
 * Runs the shared probe in an X11 window, forwarding the command line.
 */
#include "console/x11/window.h"
#include "tests/window/console_probe.h"

int main(int argc, char** argv) { console::run_console(argc, argv, console_probe); }

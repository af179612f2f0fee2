/*
 * Runs the shared probe program on the browser's console, without arguments.
 */
#include "console/web/web_console.h"
#include "tests/window/console_probe.h"

int main() { console::run_web_console(console_probe); }

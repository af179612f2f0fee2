#pragma once

// The console probe's program, which each front end's probe runs: a known
// screen, a clock that visibly ticks, and every key that reaches the queue
// written back on the screen (console_probe.cpp tells the layout).
void console_probe();

#pragma once

namespace console {

class PendingError;

// Before the game's first statement: an arithmetic trap (SIGFPE) becomes the
// critical division by zero, reported through `error`. The first call
// starts the thread that waits to report it.
void route_arithmetic_trap(PendingError& error);

}  // namespace console

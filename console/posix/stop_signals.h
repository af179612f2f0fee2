#pragma once

namespace console {

struct Lifecycle;

// The signals that ask the game to end: Ctrl+C in the terminal it was
// started from (SIGINT), kill and a session's end (SIGTERM), that terminal
// going away (SIGHUP). Each ends the game in order, as closing its window
// does, with status 0.

// Blocks them on the calling thread, so that every thread it starts later
// is born with them blocked and none is interrupted by one. Before any
// thread starts: one that missed the block would take a signal's default
// action, the end of the process.
void block_stop_signals();

// Starts the thread that takes them (sigwait) and asks `life` for the
// close. A signal that came since the block is taken at once.
void close_on_stop_signals(Lifecycle& life);

}  // namespace console

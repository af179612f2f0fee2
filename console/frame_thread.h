#pragma once

namespace console {

// The frame thread's loop: a pass every 16 ms, a frame built on every second
// pass while presentation is automatic, the lock keys synced on the others,
// and the stop sequence once a stop or close is requested. Never returns.
[[noreturn]] void run_frame_thread();

// Sets exiting, waits for the program thread to park, ends the process.
[[noreturn]] void run_stop_sequence();

}  // namespace console

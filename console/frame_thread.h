#pragma once

namespace console {

class FrameBuilder;
class KeyQueue;
struct Lifecycle;
class System;

// What the frame thread works with: the flags it watches, the builder it
// runs, the keys it wakes at a stop.
struct FrameThreadParts {
    Lifecycle& life;
    System& system;
    FrameBuilder& builder;
    KeyQueue& keys;
};

// The frame thread's loop: a pass every 16 ms, a frame built on every second
// pass while presentation is automatic, and the stop sequence once a stop or
// close is requested. Never returns.
[[noreturn]] void run_frame_thread(FrameThreadParts parts);

// Sets exiting, waits for the program thread to park, ends the process.
[[noreturn]] void run_stop_sequence(FrameThreadParts parts);

}  // namespace console

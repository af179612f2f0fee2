#pragma once

namespace console {

class FrameBuilder;
struct FrameRing;
struct Lifecycle;
class System;

// What the frame thread works with: the flags it watches and sleeps on, the
// builder it runs and the ring it fills.
struct FrameThreadParts {
    Lifecycle& life;
    System& system;
    FrameBuilder& builder;
    FrameRing& frames;
};

// The frame thread's loop. It sleeps until something wakes it: a changed
// page or a hand-over of presentation (a frame then, at most 30 a second,
// while presentation is automatic), or a stop or close request (the stop
// sequence). Nothing changes, nothing runs. Never returns.
[[noreturn]] void run_frame_thread(FrameThreadParts parts);

// Sets exiting, waits for the program thread to park, ends the process.
[[noreturn]] void run_stop_sequence(FrameThreadParts parts);

}  // namespace console

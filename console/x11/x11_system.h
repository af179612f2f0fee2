#pragma once

#include "console/posix/posix_system.h"

namespace console {

// The window's System: the Unix clock, waits and exit, the Xlib error
// dialog, the X keyboard's state, and a signal that wakes the window's event
// loop for each new frame.
class X11System : public PosixSystem {
public:
    // Start-up, on the main thread, before any other thread runs.
    X11System();

    DialogAnswer show_dialog(const DialogRequest& request, DialogStop stop) override;
    KeyboardState keyboard_state() override;
    // Any thread: a new frame, or the end of a pause, for the window to show.
    void frame_published() override;
    // An eventfd that frame_published counts up: the window's event loop
    // waits on it beside its X connection and reads it back to zero.
    int frame_signal() const { return frame_signal_; }

private:
    int frame_signal_;
};

}  // namespace console

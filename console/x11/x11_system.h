#pragma once

#include "console/posix/posix_system.h"

namespace console {

// The window's System: the Unix clock, waits and exit, the Xlib error
// dialog, the X keyboard's state, and exposes that wake the window for new
// frames.
class X11System : public PosixSystem {
public:
    DialogAnswer show_dialog(const DialogRequest& request, DialogStop stop) override;
    KeyboardState keyboard_state() override;
    // The window is given the console by start_console's caller; announcing
    // a frame needs none.
    void attach(Console&) override {}
    void frame_published() override;
    // The window that frame_published wakes: its X id once it exists, 0 once
    // it is gone.
    void set_frame_window(unsigned long window);
};

}  // namespace console

#pragma once

#include <atomic>

#include "console/posix/posix_system.h"

namespace console {

// The browser's System: emscripten's clock, calendar, waits and exit (its
// threads are workers, its exit the page's end of the game), the error
// report as an HTML dialog, and each new frame asked of the browser's thread
// as one animation frame.
class WebSystem : public PosixSystem {
public:
    // Program thread: asks the browser's thread to open the dialog and waits
    // for its answer, or for the program to stop.
    DialogAnswer show_dialog(const DialogRequest& request,
                             const std::atomic<bool>& abandon) override;
    // The page knows the keyboard only from its key events: nothing is held
    // before the first.
    KeyboardState keyboard_state() override { return {}; }
    void attach(Console& console) override;
    // A division by zero is a WebAssembly trap, which ends the page's
    // program with an error: there is no signal to route.
    void thread_started(ConsoleThread, PendingError&) override {}
    void frame_published() override;

    // Browser's thread: the dialog's answer, as a DialogAnswer.
    void answer_dialog(DialogAnswer answer);

private:
    Console* console_ = nullptr;
    // Set by the browser's thread, taken by the program thread.
    std::atomic<int> answer_{-1};
};

}  // namespace console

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
    DialogAnswer show_dialog(const DialogRequest& request, DialogStop stop) override;
    // The page knows the keyboard only from its key events: nothing is held
    // before the first.
    KeyboardState keyboard_state() override { return {}; }
    void attach(Console& console) override;
    // Nothing cancels the console's threads. Said so, emscripten's waits
    // sleep in one go; a thread that could be cancelled wakes every 100 ms
    // to look. (WebAssembly raises no arithmetic trap to route.)
    void thread_started(ConsoleThread, PendingError&) override;
    // The same for the thread emscripten runs main on.
    static void never_cancelled();
    void frame_published() override;

    // Browser's thread: the dialog's answer, as a DialogAnswer.
    void answer_dialog(DialogAnswer answer);

private:
    Console* console_ = nullptr;
    // Set by the browser's thread, taken by the program thread.
    std::atomic<int> answer_{-1};
    // What the open dialog's thread sleeps on, which the answer notifies.
    std::atomic<Wakeup*> answer_wakeup_{nullptr};
};

}  // namespace console

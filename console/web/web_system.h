#pragma once

#include <atomic>

#include "console/dialog_slot.h"
#include "console/posix/posix_system.h"

namespace console {

// The browser's System: emscripten's clock, calendar, waits and exit (its
// threads are workers, its exit the page's end of the game), the error
// report as an HTML dialog of the box the core lays out, and each new frame
// asked of the browser's thread as one animation frame.
class WebSystem : public PosixSystem {
public:
    WebSystem();

    // The reporting thread waits in the slot; the browser's thread shows
    // the box and hands it the page's keys and clicks.
    DialogAnswer show_dialog(const DialogRequest& request, DialogStop stop) override {
        return dialog_.show(request, stop);
    }
    // The page knows the keyboard only from its key events: nothing is held
    // before the first.
    KeyboardState keyboard_state() override { return {}; }
    // The page's functions reach the console through start_console's answer.
    // Before any thread of the console runs: a frame may be published, and
    // the page asked to draw it, before start_console has returned.
    void attach(Console& console) override { console_ = &console; }
    Console& console() { return *console_; }
    // Nothing cancels the console's threads. Said so, emscripten's waits
    // sleep in one go; a thread that could be cancelled wakes every 100 ms
    // to look. (WebAssembly raises no arithmetic trap to route.)
    void thread_started(ConsoleThread) override;
    // The same for the thread emscripten runs main on.
    static void never_cancelled();
    // Asks nothing of the browser's thread while the page is hidden.
    void frame_published() override;
    // Browser's thread: the page was hidden, or shows again.
    void set_page_hidden(bool hidden) { page_hidden_ = hidden; }

    DialogSlot& dialog() { return dialog_; }

private:
    Console* console_ = nullptr;
    // A box opened, closed or chose another button: the browser's thread
    // shows it as it is now.
    DialogSlot dialog_;
    // While the page is hidden nothing is drawn: the newest frame waits in
    // the ring, and the page takes it when it shows again.
    std::atomic<bool> page_hidden_{false};
};

}  // namespace console

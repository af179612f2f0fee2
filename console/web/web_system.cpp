#include "console/web/web_system.h"

#include <emscripten/emscripten.h>
#include <pthread.h>

#include "console/console.h"

namespace console {

void WebSystem::attach(Console& console) { console_ = &console; }

void WebSystem::thread_started(ConsoleThread, PendingError&) { never_cancelled(); }

void WebSystem::never_cancelled() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr); }

// The browser's thread asks for one animation frame, unless one is asked
// already; that frame puts the newest frame's changed rows on the canvas.
void WebSystem::frame_published() { MAIN_THREAD_ASYNC_EM_ASM(Module.gamePage.framePublished()); }

DialogAnswer WebSystem::show_dialog(const DialogRequest& request, DialogStop stop) {
    answer_ = -1;
    answer_wakeup_ = &stop.wakeup;
    // The page copies the texts before this call returns: they live on this
    // thread's stack only until the answer.
    MAIN_THREAD_EM_ASM(Module.gamePage.openDialog(UTF8ToString($0), UTF8ToString($1), $2),
                       request.caption.c_str(), request.text.c_str(),
                       request.buttons == DialogButtons::yes_no ? 1 : 0);
    for (;;) {
        const std::uint64_t seen = stop.wakeup.count();
        if (const int answer = answer_; answer >= 0) return static_cast<DialogAnswer>(answer);
        if (stop.stopping) break;
        wait(stop.wakeup, seen, no_deadline);
    }
    MAIN_THREAD_ASYNC_EM_ASM(Module.gamePage.closeDialog());
    return DialogAnswer::abandoned;
}

void WebSystem::answer_dialog(DialogAnswer answer) {
    answer_ = static_cast<int>(answer);
    answer_wakeup_.load()->notify();
}

}  // namespace console

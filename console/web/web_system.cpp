#include "console/web/web_system.h"

#include <emscripten/emscripten.h>
#include <pthread.h>

namespace console {

WebSystem::WebSystem()
    : dialog_(*this, [] { MAIN_THREAD_ASYNC_EM_ASM(Module.gamePage.dialogChanged()); }) {}

void WebSystem::thread_started(ConsoleThread) { never_cancelled(); }

void WebSystem::never_cancelled() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr); }

// The browser's thread asks for one animation frame, unless one is asked
// already; that frame puts the newest frame's changed rows on the canvas.
// A frame published while the page hides may still ask: a hidden page runs
// no animation frame, and the one asked runs when it shows.
void WebSystem::frame_published() {
    if (page_hidden_) return;
    MAIN_THREAD_ASYNC_EM_ASM(Module.gamePage.framePublished());
}

}  // namespace console

#include "console/end_program.h"

#include <cassert>

#include "console/key_queue.h"
#include "console/lifecycle.h"
#include "console/system.h"
#include "console/text_screen.h"

namespace console {

namespace {

// Moves text output to the visible page's last row, alone in its window, so
// that the prompt neither scrolls the screen above it nor wraps onto it.
void prepare_prompt_row(TextScreen& screen) {
    MutexLock guard(screen.page_lock);
    screen.active_page = screen.visible_page;
    ScreenPage* page = screen.active();
    assert(page != nullptr && "the start-up screen was never made");
    if (page == nullptr) return;
    const auto last_row = static_cast<std::int16_t>(page->rows());
    page->window_top = last_row;
    page->window_bottom = last_row;
    page->row = last_row;
    page->column = 1;
    page->line_break_pending = false;
}

}  // namespace

void end_program(TextScreen& screen, KeyQueue& keys, Lifecycle& life, System& system) {
    // Keys typed while the ending was printing must not skip the prompt. Only
    // those already queued go, and before the prompt shows: a key pressed
    // once the player can read it ends the program.
    while (!keys.take_queued_key().empty()) {
    }
    prepare_prompt_row(screen);
    // In the one-row window this line break clears the row in the background colour.
    screen.write_text("", true);
    screen.write_text("Press any key to continue", false);
    // The dawn ending leaves presentation manual; the prompt must show anyway.
    present_automatically(life);
    // poll_key sleeps until a key or the stop comes.
    for (;;) {
        if (life.exiting) park_program(life, system);
        if (!keys.poll_key().empty()) break;
    }
    request_stop(life);
    park_program(life, system);
}

}  // namespace console

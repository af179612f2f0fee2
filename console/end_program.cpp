#include "console/end_program.h"

#include <cstdlib>
#include <mutex>

#include "console/console.h"

namespace console {

namespace {

// Moves text output to the visible page's last row, alone in its window, so
// that the prompt neither scrolls the screen above it nor wraps onto it.
void prepare_prompt_row(Console& c) {
    std::lock_guard guard(c.screen.page_lock);
    c.screen.active_page = c.screen.visible_page;
    ScreenPage* page = c.screen.active();
    if (page == nullptr) return;
    const auto last_row = static_cast<std::int16_t>(page->rows());
    page->window_top = last_row;
    page->window_bottom = last_row;
    page->row = last_row;
    page->column = 1;
    page->line_break_pending = false;
}

}  // namespace

void end_program() {
    Console& c = current();
    prepare_prompt_row(c);
    // In the one-row window this line break clears the row in the background colour.
    write_text("", true);
    write_text("Press any key to continue", false);
    // Keys typed while the ending was printing must not skip the prompt. Only
    // those already queued go: poll_key's wait would also take one pressed
    // just after the prompt appeared.
    while (!take_queued_key().empty()) c.system.yield();
    // The dawn ending leaves presentation manual; the prompt must show anyway.
    c.life.display_mode = DisplayMode::automatic;
    for (;;) {
        c.system.yield();
        if (c.life.exiting) park_program();
        if (!poll_key().empty()) break;
    }
    c.life.stop_requested = true;
    park_program();
}

}  // namespace console

#include "adventure/key_page.h"

#include "adventure/opening_screens.h"
#include "adventure/statement.h"
#include "console/operations.h"

namespace adventure {

void show_key_page(TextLines lines) {
    console::clear_screen();
    step();
    // The command's own keys go before the page shows, so that the first key
    // pressed once the player can read it leaves the page.
    drain_keys();
    step();
    print_lines(lines);
    await_key();
    step();
}

}  // namespace adventure

#include "adventure/key_page.h"

#include "adventure/opening_screens.h"
#include "adventure/statement.h"
#include "console/operations.h"

namespace adventure {

void show_key_page(TextLines lines) {
    console::clear_screen();
    step();
    print_lines(lines);
    drain_keys();
    step();
    await_key();
    step();
}

}  // namespace adventure

/*
 * Prints a passage line by line with a step around each, so a pause or stop can take hold midway.
 */
#include "adventure/text_lines.h"

#include "adventure/statement.h"
#include "console/operations.h"

namespace adventure {

void print_lines(TextLines lines) {
    for (std::string_view line : lines) {
        step();
        console::print_text(line, true);
        step();
    }
}

}  // namespace adventure

// A small program on the terminal console that raises one error, so that the
// tests can answer the error report in a real terminal: "error" raises an
// illegal function call, "critical" a division by zero.

#include <cstring>
#include <string>

#include "console/error_report.h"
#include "console/operations.h"
#include "console/terminal/terminal.h"

namespace {

bool critical = false;

void program() {
    console::set_screen_mode(12);
    console::print_text("before the error", true);
    console::raise_error(critical ? console::error_division_by_zero : 5);
    console::statement_check(7);
    console::print_text("went on", true);
    console::end_program();
}

}  // namespace

int main(int argc, char** argv) {
    critical = argc > 2 && std::strcmp(argv[2], "critical") == 0;
    console::run_terminal_console(argc, argv, program);
}

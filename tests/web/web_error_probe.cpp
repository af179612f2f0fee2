// A small program on the browser's console that raises one error when asked,
// so that the browser tests can answer the error report in a real page: E
// raises an illegal function call, C a division by zero.

#include <string>

#include "console/error_report.h"
#include "console/operations.h"
#include "console/web/web_console.h"

namespace {

void program() {
    console::set_screen_mode(12);
    console::print_text("E: an error, C: a critical error", true);
    std::string key;
    while (key != "e" && key != "c") {
        console::wait_for_key();
        key = console::poll_key();
    }
    console::print_text("before the error", true);
    console::raise_error(key == "c" ? console::error_division_by_zero
                                    : console::error_illegal_function_call);
    console::statement_check(7);
    console::print_text("went on", true);
    console::end_program();
}

}  // namespace

int main() { console::run_web_console(program); }

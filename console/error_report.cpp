#include "console/error_report.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "console/lifecycle.h"
#include "console/system.h"

namespace console {

namespace {

struct CriticalError {
    std::string_view message;
    std::string caption;
};

// Division by zero and the storage areas that could not grow. These cannot
// wait for the end of the statement: the program could not go on sensibly.
std::optional<CriticalError> critical_error(std::int32_t number) {
    if (number == error_division_by_zero)
        return CriticalError{"Division by zero", "Critical Error"};
    if (number == error_out_of_memory) return CriticalError{"Out of memory", "Critical Error #1"};
    if (number >= error_first_storage_area && number <= error_last_storage_area) {
        const std::int32_t critical_number = number - error_first_storage_area + 2;
        return CriticalError{"Out of memory", "Critical Error #" + std::to_string(critical_number)};
    }
    return std::nullopt;
}

// An end caused by an error exits with a failure status, never 0: whoever
// started the game must be able to tell that it did not end normally.
[[noreturn]] void report_critical(const CriticalError& error, Lifecycle& life, System& system) {
    system.show_dialog({error.caption, std::string(error.message), DialogButtons::ok},
                       {life.exiting, life.program_wakeup});
    system.exit_process(exit_failed);
    std::abort();  // the compiler cannot see through the virtual call
}

}  // namespace

void PendingError::raise(std::int32_t number) {
    if (auto critical = critical_error(number)) report_critical(*critical, life_, system_);
    if (error_number != 0) return;  // the first error of a statement is the one reported
    error_number = static_cast<std::uint32_t>(number > 0 ? number : error_illegal_function_call);
    life_.attention = true;
}

void PendingError::statement_check(std::uint32_t statement) {
    life_.attention = false;
    // The key that ends a pause and the stop both wake the program thread.
    for (;;) {
        const std::uint64_t seen = life_.program_wakeup.count();
        if (life_.exiting) park_program(life_, system_);
        if (!life_.paused) break;
        system_.wait(life_.program_wakeup, seen, no_deadline);
    }
    if (error_number == 0) return;
    statement_number = statement;
    report();
}

void PendingError::report() {
    DialogRequest request{"Unhandled Error #" + std::to_string(error_number),
                          "Line:" + std::to_string(statement_number) + "\n" +
                              std::string(error_message(error_number)) + "\nContinue?",
                          DialogButtons::yes_no};
    // The box gives up once the program is stopping, so that closing the
    // window ends the game even while the question is open: the stop
    // sequence sets exiting and wakes the program thread's waits.
    DialogAnswer answer = system_.show_dialog(request, {life_.exiting, life_.program_wakeup});
    if (answer == DialogAnswer::no) {
        life_.stopped_by_error = true;
        request_stop(life_);
        park_program(life_, system_);
    }
    if (answer == DialogAnswer::abandoned) park_program(life_, system_);
    if (answer == DialogAnswer::ctrl_break) {
        // As anywhere else, Ctrl+Break ends the program in order.
        request_stop(life_);
        park_program(life_, system_);
    }
    // Any other answer, a box that could not be shown included, goes on with
    // the next statement.
    error_number = 0;
}

std::string_view error_message(std::uint32_t number) {
    switch (number) {
        case error_illegal_function_call:
            return "Illegal function call";
        case error_subscript_out_of_range:
            return "Subscript out of range";
        default:
            return "Unprintable error";
    }
}

}  // namespace console

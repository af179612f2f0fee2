#include "console/error_report.h"

#include <semaphore.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "console/console.h"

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
    if (number == 257) return CriticalError{"Out of memory", "Critical Error #1"};
    if (number >= 502 && number <= 518)
        return CriticalError{"Out of memory", "Critical Error #" + std::to_string(number - 500)};
    return std::nullopt;
}

// An end caused by an error exits with a failure status, never 0: whoever
// started the game must be able to tell that it did not end normally.
[[noreturn]] void report_critical(const CriticalError& error) {
    Console& c = current();
    c.system.show_dialog({error.caption, std::string(error.message), DialogButtons::ok},
                         c.life.exiting);
    c.system.exit_process(exit_failed);
    std::abort();  // the compiler cannot see through the virtual call
}

void report_pending(Console& c) {
    const PendingError& error = c.error;
    DialogRequest request{"Unhandled Error #" + std::to_string(error.error_number),
                          "Line:" + std::to_string(error.statement_number) + "\n" +
                              std::string(error_message(error.error_number)) + "\nContinue?",
                          DialogButtons::yes_no};
    // The box gives up by itself once the program is stopping, so that closing
    // the window ends the game even while the question is open.
    DialogAnswer answer = c.system.show_dialog(request, c.life.exiting);
    if (answer == DialogAnswer::no) {
        c.life.stopped_by_error = true;
        c.life.stop_requested = true;
        park_program();
    }
    if (answer == DialogAnswer::abandoned) park_program();
    if (answer == DialogAnswer::ctrl_break) {
        // As anywhere else, Ctrl+Break ends the program in order.
        c.life.stop_requested = true;
        park_program();
    }
    // Any other answer, a box that could not be shown included, goes on with
    // the next statement.
    c.error.error_number = 0;
}

// A signal handler may do next to nothing (no allocation, no X, no stdio), so
// the report of a trap runs on a thread of its own that waits for it.
sem_t arithmetic_trapped{};

void report_arithmetic_trap() {
    while (sem_wait(&arithmetic_trapped) != 0) {
        // interrupted by another signal: wait on
    }
    raise_error(error_division_by_zero);  // ends the process
}

void on_arithmetic_trap(int) {
    sem_post(&arithmetic_trapped);
    // Returning would run the faulting division again; the report ends the
    // process while this thread waits here.
    for (;;) pause();
}

}  // namespace

void raise_error(std::int32_t number) {
    if (auto critical = critical_error(number)) report_critical(*critical);
    Console& c = current();
    if (c.error.error_number != 0) return;  // the first error of a statement is the one reported
    c.error.error_number =
        static_cast<std::uint32_t>(number > 0 ? number : error_illegal_function_call);
    c.life.attention = true;
}

bool error_pending() { return current().error.error_number != 0; }

void statement_check(std::uint32_t statement_number) {
    Console& c = current();
    c.life.attention = false;
    while (c.life.paused || c.life.exiting) {
        if (c.life.exiting) park_program();
        c.system.sleep_ms(10);
    }
    if (c.error.error_number == 0) return;
    c.error.statement_number = statement_number;
    report_pending(c);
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

void route_arithmetic_trap() {
    static std::once_flag reporter_started;
    std::call_once(reporter_started, [] {
        sem_init(&arithmetic_trapped, 0, 0);
        std::thread(report_arithmetic_trap).detach();
    });
    struct sigaction action {};
    action.sa_handler = on_arithmetic_trap;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
}

}  // namespace console

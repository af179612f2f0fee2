/*
 * Forwards each free-function call to the matching member of the object that current() returns:
 * screen, builder, keys, clock, error or life. It stores nothing and checks no arguments, so
 * ranges, pending errors and locking are the concern of the member called. The object is looked up
 * again on each call instead of being kept between calls.
 */
#include "console/operations.h"

#include "console/console.h"
#include "console/end_program.h"
#include "console/number_format.h"

namespace console {

void set_screen_mode(std::int32_t mode) { current().screen.set_screen_mode(mode); }

void set_colors(std::uint32_t foreground, std::uint32_t background) {
    current().screen.set_colors(foreground, background);
}

void clear_screen() { current().screen.clear_screen(); }

void print_text(std::string_view text, bool line_break) {
    current().screen.print_text(text, line_break);
}

void locate(std::int32_t row, std::int32_t column) { current().screen.locate(row, column); }

std::int32_t cursor_row() { return current().screen.cursor_row(); }

std::int32_t cursor_column() { return current().screen.cursor_column(); }

void copy_screen_page(std::int32_t source, std::int32_t destination) {
    current().screen.copy_screen_page(source, destination);
}

void print_formatted(std::string_view format, std::span<const float> values, bool line_break) {
    Console& c = current();
    // Five arguments select the overload from number_format.h, so this call does not recurse.
    print_formatted(c.screen, c.error, format, values, line_break);
}

void present_screen() { current().builder.present_screen(); }

void auto_present() { current().builder.auto_present(); }

std::string poll_key() { return current().keys.poll_key(); }

std::int32_t next_key_event() { return current().keys.next_key_event(); }

void wait_for_key() { current().keys.wait_for_key(); }

std::int64_t elapsed_ms() { return current().clock.elapsed_ms(); }

double seconds_since_midnight(double accuracy) {
    return current().clock.seconds_since_midnight(accuracy);
}

void limit_rate(double passes_per_second) { current().clock.limit_rate(passes_per_second); }

void raise_error(std::int32_t number) { current().error.raise(number); }

void statement_check(std::uint32_t statement_number) {
    current().error.statement_check(statement_number);
}

// Relaxed order gives just the flag's value; it does not make other data written by the setting
// thread visible.
bool attention() { return current().life.attention.load(std::memory_order_relaxed); }

void end_program() {
    Console& c = current();
    // Must not return, since the function around it is declared [[noreturn]].
    end_program(c.screen, c.keys, c.life, c.system);
}

}  // namespace console

#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace console {

// The console's operations as the game calls them: free functions on the one
// current console (console.h), each handing the call to the module that does
// the work. This layer is the only user of the current console.

// The screen (text_screen.h, number_format.h).
void set_screen_mode(std::int32_t mode);
void set_colors(std::uint32_t foreground, std::uint32_t background);
void clear_screen();
void print_text(std::string_view text, bool line_break);
void locate(std::int32_t row, std::int32_t column);
std::int32_t cursor_row();
std::int32_t cursor_column();
void copy_screen_page(std::int32_t source, std::int32_t destination);
void print_formatted(std::string_view format, std::span<const float> values, bool line_break);
inline void print_formatted(std::string_view format, std::initializer_list<float> values,
                            bool line_break) {
    print_formatted(format, std::span<const float>(values.begin(), values.size()), line_break);
}

// Presentation (frame_ring.h).
void present_screen();
void auto_present();

// The keys (key_queue.h).
std::string poll_key();
std::int32_t next_key_event();
void wait_for_key();

// The clock (clock.h).
std::int64_t elapsed_ms();
double seconds_since_midnight(double accuracy);
void limit_rate(double passes_per_second);

// Errors and statement boundaries (error_report.h).
void raise_error(std::int32_t number);
void statement_check(std::uint32_t statement_number);
// True when the program thread must look at statement_check.
bool attention();

// The end (end_program.h).
[[noreturn]] void end_program();

}  // namespace console

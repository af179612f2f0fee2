#pragma once

#include <cstdint>
#include <string_view>

namespace console {

// The run-time error waiting to be reported at the end of the current
// statement. Program thread only.
struct PendingError {
    std::uint32_t error_number = 0;  // 0: nothing pending
    std::uint32_t statement_number = 0;
};

inline constexpr std::int32_t error_illegal_function_call = 5;
inline constexpr std::int32_t error_subscript_out_of_range = 9;
inline constexpr std::int32_t error_division_by_zero = 11;

// Records an ordinary error (the first of a statement wins) or shows a
// critical one at once and ends the process.
void raise_error(std::int32_t number);
bool error_pending();

// The program thread's safe point: holds while paused, parks when the
// program is stopping, and reports a pending error.
void statement_check(std::uint32_t statement_number);

// The message of an ordinary error number, "Unprintable error" when unknown.
std::string_view error_message(std::uint32_t number);

// Program thread, before the game's first statement: an arithmetic trap
// (SIGFPE) becomes the critical error 11.
void route_arithmetic_trap();

}  // namespace console

#pragma once

#include <cstdint>
#include <string_view>

namespace console {

struct Lifecycle;
class System;

inline constexpr std::int32_t error_illegal_function_call = 5;
inline constexpr std::int32_t error_subscript_out_of_range = 9;
inline constexpr std::int32_t error_division_by_zero = 11;
// The storage areas that could not grow: critical errors #1 and #2 to #18.
inline constexpr std::int32_t error_out_of_memory = 257;
inline constexpr std::int32_t error_first_storage_area = 502;
inline constexpr std::int32_t error_last_storage_area = 518;

// The run-time error waiting to be reported at the end of the current
// statement, and its report. Program thread only.
class PendingError {
public:
    PendingError(Lifecycle& life, System& system) : life_(life), system_(system) {}

    // Records an ordinary error (the first of a statement wins) or shows a
    // critical one at once and ends the process.
    void raise(std::int32_t number);
    bool pending() const { return error_number != 0; }

    // The program thread's safe point: holds while paused, parks when the
    // program is stopping, and reports a pending error.
    void statement_check(std::uint32_t statement);

    std::uint32_t error_number = 0;  // 0: nothing pending
    std::uint32_t statement_number = 0;

private:
    void report();

    Lifecycle& life_;
    System& system_;
};

// The message of an ordinary error number, "Unprintable error" when unknown.
std::string_view error_message(std::uint32_t number);

}  // namespace console

#pragma once

#include <cstdint>

namespace console {

struct Lifecycle;
class PendingError;
class System;

// Taken once at start-up.
struct ClockBase {
    std::uint32_t elapsed_ms = 0;      // the elapsed_ms reading then
    std::uint32_t time_of_day_ms = 0;  // the local time of day then
};

// The game's clock, counted from its construction. Program thread only,
// after start-up.
class Clock {
public:
    Clock(Lifecycle& life, System& system, PendingError& error);

    std::int64_t elapsed_ms() const;
    double seconds_since_midnight(double accuracy);
    void limit_rate(double passes_per_second);
    void take_clock_base();

    std::int64_t start_ms = 0;  // monotonic reading at which elapsed_ms is 0
    ClockBase base;
    double last_frame_ms = 0;  // limit_rate's schedule; 0: no frame yet

private:
    bool wait_for_frame_time(double period_ms);

    Lifecycle& life_;
    System& system_;
    PendingError& error_;
};

}  // namespace console

#include "console/clock.h"

#include <cmath>
#include <ctime>
#include <optional>

#include "console/console.h"

namespace console {

namespace {
constexpr std::int64_t day_ms = 86'400'000;
constexpr double longest_frame_period_ms = 60'000;
// The limiter never sleeps longer than this between two statement checks, so
// that a pause or a stop is seen during a slow frame rate.
constexpr std::int64_t limiter_step_ms = 9;
// A frame this late is still caught up; a later one restarts the schedule.
constexpr double catch_up_ms = 16;
}  // namespace

// Counted on the monotonic wall clock: processor time would barely move while
// the game waits for keys, and the night would never end.
std::int64_t elapsed_ms() {
    const Console& console = current();
    return console.system.monotonic_ms() - console.clock.start_ms;
}

void take_clock_base() {
    Console& console = current();
    System& system = console.system;
    // On a second boundary, so that the time of day's thousandths are right.
    std::time_t second = system.calendar_time();
    if (second != -1) {
        const std::time_t first = second;
        while (second == first) {
            system.sleep_ms(1);
            second = system.calendar_time();
        }
    }
    if (second == -1) second = 0;
    console.clock.base.elapsed_ms = static_cast<std::uint32_t>(elapsed_ms());
    const std::optional<std::int32_t> seconds_of_day = system.local_seconds_of_day(second);
    const bool known = seconds_of_day && *seconds_of_day >= 0 && *seconds_of_day < day_ms / 1000;
    console.clock.base.time_of_day_ms =
        known ? static_cast<std::uint32_t>(*seconds_of_day) * 1000u : 0u;
}

double seconds_since_midnight(double accuracy) {
    if (error_pending()) return 0;
    if (!(accuracy > 0)) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    const ClockBase& base = current().clock.base;
    // In 64 bits: a 32-bit sum would wrap after 49.7 days and jump the time
    // of day by some seventeen hours.
    const std::int64_t t = (elapsed_ms() - base.elapsed_ms + base.time_of_day_ms) % day_ms;
    const double d = static_cast<double>(t) / 1000;
    const double f = 1 / accuracy;
    // nearbyint rounds halves to the even neighbour.
    return std::nearbyint(d * f) / f;
}

void limit_rate(double passes_per_second) {
    if (error_pending()) return;
    if (!(passes_per_second > 0) || 1000 / passes_per_second > longest_frame_period_ms) {
        raise_error(error_illegal_function_call);
        return;
    }
    Console& console = current();
    const double period_ms = 1000 / passes_per_second;
    double& last_frame_ms = console.clock.last_frame_ms;
    for (;;) {
        const auto now = static_cast<double>(elapsed_ms());
        if (last_frame_ms == 0 || last_frame_ms > now) {
            last_frame_ms = now;
            return;
        }
        const double since_last_ms = now - last_frame_ms;
        if (since_last_ms >= period_ms) {
            if (since_last_ms <= period_ms + catch_up_ms)
                last_frame_ms += period_ms;
            else
                last_frame_ms = now;
            return;
        }
        // Rounded up: a sleep cut short would wake before the frame's time,
        // and the next call, finding that time still ahead, would restart the
        // schedule and let a second frame through at once.
        const auto wait_ms = static_cast<std::int64_t>(std::ceil(period_ms - since_last_ms));
        if (wait_ms <= limiter_step_ms) {
            console.system.sleep_ms(wait_ms);
            last_frame_ms += period_ms;
            return;
        }
        console.system.sleep_ms(limiter_step_ms);
        statement_check(0);
    }
}

}  // namespace console

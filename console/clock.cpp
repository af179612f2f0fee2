#include "console/clock.h"

#include <cmath>
#include <ctime>
#include <optional>

#include "console/error_report.h"
#include "console/lifecycle.h"
#include "console/system.h"

namespace console {

namespace {
constexpr std::int64_t day_ms = 86'400'000;
constexpr double longest_frame_period_ms = 60'000;
// A frame this late is still caught up; a later one restarts the schedule.
constexpr double catch_up_ms = 16;
}  // namespace

Clock::Clock(Lifecycle& life, System& system, PendingError& error)
    : start_ms(system.monotonic_ms()), life_(life), system_(system), error_(error) {}

// Counted on the monotonic wall clock: processor time would barely move while
// the game waits for keys, and the night would never end.
std::int64_t Clock::elapsed_ms() const { return system_.monotonic_ms() - start_ms; }

void Clock::take_clock_base() {
    // The calendar's milliseconds and the clock's reading side by side: the
    // time of day's thousandths are right from the start, with no wait for
    // the next whole second.
    const std::int64_t calendar = system_.calendar_ms();
    base.elapsed_ms = static_cast<std::uint32_t>(elapsed_ms());
    base.time_of_day_ms = 0;
    if (calendar < 0) return;
    const std::optional<std::int32_t> seconds_of_day =
        system_.local_seconds_of_day(static_cast<std::time_t>(calendar / 1000));
    if (!seconds_of_day || *seconds_of_day < 0 || *seconds_of_day >= day_ms / 1000) return;
    base.time_of_day_ms =
        static_cast<std::uint32_t>(std::int64_t{*seconds_of_day} * 1000 + calendar % 1000);
}

double Clock::seconds_since_midnight(double accuracy) {
    if (error_.pending()) return 0;
    if (!(accuracy > 0)) {
        error_.raise(error_illegal_function_call);
        return 0;
    }
    // In 64 bits: a 32-bit sum would wrap after 49.7 days and jump the time
    // of day by some seventeen hours.
    const std::int64_t t = (elapsed_ms() - base.elapsed_ms + base.time_of_day_ms) % day_ms;
    const double d = static_cast<double>(t) / 1000;
    const double f = 1 / accuracy;
    // nearbyint rounds halves to the even neighbour.
    return std::nearbyint(d * f) / f;
}

void Clock::limit_rate(double passes_per_second) {
    if (error_.pending()) return;
    if (!(passes_per_second > 0) || 1000 / passes_per_second > longest_frame_period_ms) {
        error_.raise(error_illegal_function_call);
        return;
    }
    const double period_ms = 1000 / passes_per_second;
    // One sleep to the frame's time. A pause or a stop wakes it at once (they
    // wake the program thread), and the statement check then holds or parks.
    while (!wait_for_frame_time(period_ms)) error_.statement_check(0);
}

// One look at the schedule: true when the frame may go now (the schedule
// moved on, after a sleep to its time if one was due), false when something
// woke the sleep before that time.
bool Clock::wait_for_frame_time(double period_ms) {
    const std::uint64_t seen = life_.program_wakeup.count();
    const std::int64_t now_ms = elapsed_ms();
    const auto now = static_cast<double>(now_ms);
    if (last_frame_ms == 0 || last_frame_ms > now) {
        last_frame_ms = now;
        return true;
    }
    const double since_last_ms = now - last_frame_ms;
    if (since_last_ms >= period_ms) {
        const bool caught_up = since_last_ms <= period_ms + catch_up_ms;
        last_frame_ms = caught_up ? last_frame_ms + period_ms : now;
        return true;
    }
    // Rounded up: a sleep cut short would wake before the frame's time, and
    // the next call, finding that time still ahead, would restart the
    // schedule and let a second frame through at once.
    const auto wait_ms = static_cast<std::int64_t>(std::ceil(period_ms - since_last_ms));
    if (system_.wait(life_.program_wakeup, seen, start_ms + now_ms + wait_ms)) return false;
    last_frame_ms += period_ms;
    return true;
}

}  // namespace console

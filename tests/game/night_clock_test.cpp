/*
 * Checks the arithmetic behind the night clock on plain values, with no game running. The first
 * test turns a deadline and a time of day into the milliseconds left, and the second splits such a
 * count into minutes and seconds.
 */
#include <gtest/gtest.h>

#include "adventure/command_entry.h"
#include "adventure/game_state.h"

namespace game_testing {
namespace {

// The deadline may exceed the 86'400 seconds of a day: 86'500 means 100 seconds after midnight.
adventure::GameState night_ending_at(double dawn_deadline) {
    adventure::GameState state;
    state.night_minutes = 10;
    state.night_length = 600;
    state.dawn_deadline = dawn_deadline;
    return state;
}

TEST(NightClock, RemainingTimeInWholeMillisecondsAcrossMidnight) {
    struct Case {
        double deadline_s;
        double now_s;
        std::int64_t remaining_ms;
    };
    // The time of day starts again at 0, so 100.000 after midnight counts as 86'500 against a
    // deadline of 86'300, which gives -200 seconds.
    const Case cases[] = {
        {43'800.000, 43'200.000, 600'000},
        {43'800.000, 43'200.126, 599'874},
        {43'800.000, 43'799.999, 1},
        {43'800.000, 43'800.000, 0},
        {43'800.000, 43'800.500, -500},
        // The night began before midnight and ends after it.
        {86'500.000, 85'900.000, 600'000},
        {86'500.000, 86'399.999, 100'001},
        {86'500.000, 0.000, 100'000},
        {86'500.000, 99.999, 1},
        {86'500.000, 100.000, 0},
        {86'500.000, 150.000, -50'000},
        // Dawn came before midnight; the player looks again after it.
        {86'300.000, 86'350.000, -50'000},
        {86'300.000, 100.000, -200'000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adventure::remaining_night_ms(night_ending_at(c.deadline_s), c.now_s),
                  c.remaining_ms)
            << "deadline " << c.deadline_s << ", now " << c.now_s;
}

TEST(NightClock, MinutesAndTheSecondsLeftOver) {
    struct Case {
        std::int64_t remaining_ms;
        float minutes;
        float seconds;
    };
    // 599'874 ms is 9 * 60'000 plus 59'874, hence 9 minutes and 59.874 seconds.
    const Case cases[] = {
        {600'000, 10, 0},  {599'874, 9, 59.874f}, {540'000, 9, 0},
        {65'500, 1, 5.5f}, {250, 0, 0.25f},       {1, 0, 0.001f},
    };
    for (const Case& c : cases) {
        const adventure::ClockReading reading = adventure::clock_reading(c.remaining_ms);
        EXPECT_EQ(reading.minutes, c.minutes) << c.remaining_ms;
        // Fractions such as 59.874 have no exact float, so seconds get a tolerance; minutes are
        // whole and must match exactly.
        EXPECT_FLOAT_EQ(reading.seconds, c.seconds) << c.remaining_ms;
    }
}

}  // namespace
}  // namespace game_testing

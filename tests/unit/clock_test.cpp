#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "console/operations.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_system.h"

namespace {

constexpr std::int64_t day_ms = 86'400'000;

class ClockTest : public testing_support::ConsoleTest {
protected:
    // Takes the clock base with the local time of day at `seconds` plus
    // `into_second_ms`.
    void start_at(std::int32_t seconds, std::int64_t into_second_ms = 0) {
        system.set_time_of_day(seconds);
        system.advance_ms(into_second_ms);
        console.clock.take_clock_base();
    }

    // Lets a pending error go as the answer Yes does.
    void answer_yes() { console::statement_check(1); }
};

TEST_F(ClockTest, ElapsedTimeFollowsTheMonotonicClockFromStartUp) {
    EXPECT_EQ(console.clock.elapsed_ms(), 0);
    system.advance_ms(1234);
    EXPECT_EQ(console.clock.elapsed_ms(), 1234);
}

// The calendar's milliseconds make the time of day's thousandths right at
// once: start-up does not wait for the next whole second.
TEST_F(ClockTest, BaseTakesTheTimeOfDayToTheMillisecondWithoutWaiting) {
    struct Case {
        std::int64_t into_second_ms;
        double at_base;
        double later;  // 1234 ms on
    };
    for (const Case c : {Case{0, 43'200.0, 43'201.234}, Case{1, 43'200.001, 43'201.235},
                         Case{400, 43'200.4, 43'201.634}, Case{999, 43'200.999, 43'202.233}}) {
        SCOPED_TRACE(c.into_second_ms);
        const std::int64_t slept_before = system.total_slept_ms();
        const long waits_before = system.waits();
        start_at(43'200, c.into_second_ms);
        EXPECT_EQ(system.total_slept_ms(), slept_before);
        EXPECT_EQ(system.waits(), waits_before);
        EXPECT_EQ(console.clock.base.elapsed_ms, console.clock.elapsed_ms());
        EXPECT_EQ(console.clock.base.time_of_day_ms, 43'200'000 + c.into_second_ms);
        EXPECT_EQ(console::seconds_since_midnight(0.001), c.at_base);
        system.advance_ms(1234);
        EXPECT_EQ(console::seconds_since_midnight(0.001), c.later);
    }
}

TEST_F(ClockTest, BaseWithoutCalendarTimeStartsAtMidnight) {
    system.advance_ms(500);
    system.set_calendar_available(false);
    console.clock.take_clock_base();
    EXPECT_EQ(system.total_slept_ms(), 0);
    EXPECT_EQ(console.clock.base.elapsed_ms, 500u);
    EXPECT_EQ(console.clock.base.time_of_day_ms, 0u);
    system.advance_ms(1234);
    EXPECT_EQ(console::seconds_since_midnight(0.001), 1.234);
}

TEST_F(ClockTest, TimeOfDayRestartsAtMidnight) {
    start_at(86'399, 998);  // the base falls on 23:59:59.998
    EXPECT_EQ(console::seconds_since_midnight(0.001), 86'399.998);
    system.advance_ms(1);
    EXPECT_EQ(console::seconds_since_midnight(0.001), 86'399.999);
    system.advance_ms(1);
    EXPECT_EQ(console::seconds_since_midnight(0.001), 0.0);
    system.advance_ms(5);
    EXPECT_EQ(console::seconds_since_midnight(0.001), 0.005);
}

// Weeks of running must not bend the time of day: 32-bit milliseconds would
// wrap after 49.7 days and jump it by hours.
TEST_F(ClockTest, TimeOfDayStaysTrueAfterFiftyDays) {
    start_at(3'600);
    system.advance_ms(50 * day_ms + 1234);
    EXPECT_EQ(console::seconds_since_midnight(0.001), 3'601.234);
}

TEST_F(ClockTest, RoundsToTheAccuracyWithHalvesToEven) {
    struct Case {
        std::uint32_t time_of_day_ms;
        double accuracy;
        double expected;
    };
    const Case cases[] = {
        {43'201'123, 0.001, 43'201.123}, {43'201'499, 1, 43'201},   {43'201'500, 1, 43'202},
        {43'202'500, 1, 43'202},         {43'201'250, 0.5, 43'201}, {43'201'750, 0.5, 43'202},
        {43'205'000, 10, 43'200},        {43'215'000, 10, 43'220},  {86'399'999, 0.01, 86'400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time_of_day_ms << " to " << c.accuracy);
        console.clock.base = {static_cast<std::uint32_t>(console.clock.elapsed_ms()),
                              c.time_of_day_ms};
        EXPECT_EQ(console::seconds_since_midnight(c.accuracy), c.expected);
    }
}

TEST_F(ClockTest, AccuracyOfZeroOrLessIsError5) {
    start_at(43'200);
    for (const double accuracy : {0.0, -0.001}) {
        SCOPED_TRACE(accuracy);
        EXPECT_EQ(console::seconds_since_midnight(accuracy), 0.0);
        EXPECT_EQ(console.error.error_number, 5u);
        // While it is pending the clock reads 0 even with a good accuracy.
        EXPECT_EQ(console::seconds_since_midnight(0.001), 0.0);
        answer_yes();
        EXPECT_EQ(console::seconds_since_midnight(0.001), 43'200.0);
    }
}

TEST_F(ClockTest, LimitRateRunsThirtyPassesASecond) {
    system.advance_ms(1000);
    console::limit_rate(30);  // the first frame is let through at once
    // A loop that does nothing else: only the limiter's waits move the clock.
    std::vector<std::int64_t> frame_ms{console.clock.elapsed_ms()};
    for (int pass = 0; pass < 300; ++pass) {
        console::limit_rate(30);
        frame_ms.push_back(console.clock.elapsed_ms());
    }
    for (std::size_t i = 1; i < frame_ms.size(); ++i) {
        const std::int64_t gap_ms = frame_ms[i] - frame_ms[i - 1];
        ASSERT_TRUE(gap_ms == 33 || gap_ms == 34)
            << "pass " << i << " came after " << gap_ms << " ms";
    }
    const std::int64_t ten_seconds_ms = frame_ms.back() - frame_ms.front();
    EXPECT_GE(ten_seconds_ms, 10'000);
    EXPECT_LE(ten_seconds_ms, 10'001);
    EXPECT_EQ(system.waits(), 300) << "one wait, and one wake-up, a pass";
}

TEST_F(ClockTest, LimitRateCatchesUpALateFrameAndRestartsAfterAPause) {
    struct Case {
        std::int64_t pause_ms;
        std::int64_t next_wait_ms;
    };
    // A frame up to 16 ms late keeps the schedule, so the next one comes
    // sooner; after a longer pause the schedule restarts from that moment.
    for (const Case c : {Case{40, 27}, Case{50, 34}, Case{5'000, 34}}) {
        SCOPED_TRACE(c.pause_ms);
        system.advance_ms(1000);
        for (int frame = 0; frame < 3; ++frame) console::limit_rate(30);
        system.advance_ms(c.pause_ms);
        std::int64_t slept_ms = system.total_slept_ms();
        console::limit_rate(30);
        EXPECT_EQ(system.total_slept_ms(), slept_ms) << "a late frame waits for nothing";
        slept_ms = system.total_slept_ms();
        console::limit_rate(30);
        EXPECT_EQ(system.total_slept_ms() - slept_ms, c.next_wait_ms);
    }
}

TEST_F(ClockTest, LimitRateOutOfRangeIsError5) {
    system.advance_ms(1000);
    for (const double rate : {0.0, -30.0, 0.01}) {
        SCOPED_TRACE(rate);
        console::limit_rate(rate);
        EXPECT_EQ(console.error.error_number, 5u);
        console::limit_rate(30);
        console::limit_rate(30);
        EXPECT_EQ(system.total_slept_ms(), 0)
            << "the limiter does nothing while an error is pending";
        answer_yes();
    }
    console::limit_rate(0.02);  // a frame every 50 s is still a rate
    EXPECT_EQ(console.error.error_number, 0u);
}

// The limiter sleeps once to the frame's time, and whatever wakes the
// program thread meanwhile is looked at there: a key only shortens the sleep,
// a stop parks the program at once, whatever is left of the wait.
TEST_F(ClockTest, SlowRateSleepsOnceAndGivesWayToAStopAtOnce) {
    system.advance_ms(1000);
    console::limit_rate(1);
    console::limit_rate(1);
    EXPECT_EQ(system.total_slept_ms(), 1000);
    EXPECT_EQ(system.waits(), 1);

    system.on_next_wait([&] {
        system.advance_ms(300);
        console.keys.key_pressed('k');
    });
    console::limit_rate(1);
    EXPECT_EQ(system.total_slept_ms(), 1700) << "the key woke it; it slept the rest";
    EXPECT_EQ(console.clock.elapsed_ms(), 3000);

    // As the stop sequence does.
    system.on_next_wait([&] {
        console.life.exiting = true;
        console.life.attention = true;
        console.life.program_wakeup.notify();
    });
    EXPECT_THROW(console::limit_rate(1), testing_support::ProgramParked);
    EXPECT_EQ(system.total_slept_ms(), 1700);
}

}  // namespace

/*
 * Checks what becomes of a runtime error between raise_error and the answer to its box. An
 * ordinary error is held in the console, with attention set, until statement_check shows it with
 * the statement's number; the answer then decides whether the program goes on or parks. A critical
 * error skips that wait and ends the process from within raise_error. The fake system records the
 * boxes, plays back scripted answers and turns parking and exiting into exceptions, so a test can
 * look at the console afterwards. The pause tests run statement_check on a second thread, and the
 * trap test runs in a child process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/operations.h"
#include "console/posix/arithmetic_trap.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_system.h"
#include "tests/support/wait_until.h"

namespace {

using console::DialogAnswer;
using console::DialogButtons;
using testing_support::FakeSystem;
using testing_support::ProcessExited;
using testing_support::ProgramParked;
using testing_support::wait_until;

// A fresh console on a fake system, one per case.
using Bench = testing_support::FakeConsole;

// One row of the table: the numbers raised before a single statement_check, and the box that check
// must show.
struct OrdinaryCase {
    const char* name;
    std::vector<std::int32_t> raised;  // in one statement
    // Handed to statement_check, and expected back after "Line:" in the text.
    std::uint32_t statement;
    const char* caption;
    const char* text;
};

// With {9, 5, 15} raised in statement 3, the box is for 9 and the other two are dropped. Zero and
// negative numbers are reported as 5, caption included. 501 and 519 lie just outside the range
// whose errors are critical, so they still wait for the statement's end.
TEST(ErrorReport, ReportsTheFirstErrorOfAStatementAtItsEnd) {
    // clang-format off
    const OrdinaryCase cases[] = {
        {"illegal call", {5}, 57, "Unhandled Error #5",
         "Line:57\nIllegal function call\nContinue?"},
        {"subscript", {9}, 1203, "Unhandled Error #9",
         "Line:1203\nSubscript out of range\nContinue?"},
        {"first wins", {9, 5, 15}, 3, "Unhandled Error #9",
         "Line:3\nSubscript out of range\nContinue?"},
        {"zero is 5", {0}, 8, "Unhandled Error #5", "Line:8\nIllegal function call\nContinue?"},
        {"negative is 5", {-7}, 8, "Unhandled Error #5",
         "Line:8\nIllegal function call\nContinue?"},
        {"most negative is 5", {INT32_MIN}, 8, "Unhandled Error #5",
         "Line:8\nIllegal function call\nContinue?"},
        {"unknown", {15}, 0, "Unhandled Error #15",
         "Line:0\nUnprintable error\nContinue?"},
        {"just below the storage errors", {501}, 4, "Unhandled Error #501",
         "Line:4\nUnprintable error\nContinue?"},
        {"just above the storage errors", {519}, 4, "Unhandled Error #519",
         "Line:4\nUnprintable error\nContinue?"},
        {"largest", {INT32_MAX}, 4, "Unhandled Error #2147483647",
         "Line:4\nUnprintable error\nContinue?"},
    };
    // clang-format on
    for (const OrdinaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        for (std::int32_t number : c.raised) console::raise_error(number);
        EXPECT_TRUE(console::attention());
        EXPECT_TRUE(bench.console.error.pending());
        EXPECT_TRUE(bench.system.dialogs_shown().empty()) << "reported before the statement ended";

        console::statement_check(c.statement);

        auto shown = bench.system.dialogs_shown();
        // Fatal, because the lines below index shown[0]; it also leaves the whole test, so later
        // rows do not run.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, c.caption);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].buttons, DialogButtons::yes_no);
        EXPECT_FALSE(bench.console.error.pending());
        EXPECT_FALSE(console::attention());
        // No answer was scripted here, and the fake's own answer lets the program go on.
        EXPECT_FALSE(bench.console.life.stop_requested);
    }
}

// 11 and 257 are critical errors whose boxes have texts of their own; asked for here, they are as
// unprintable as an unknown number.
TEST(ErrorReport, MessagesOfTheTable) {
    EXPECT_EQ(console::error_message(5), "Illegal function call");
    EXPECT_EQ(console::error_message(9), "Subscript out of range");
    for (std::uint32_t other : {0u, 4u, 6u, 11u, 257u, 4294967295u})
        EXPECT_EQ(console::error_message(other), "Unprintable error") << other;
}

// The first report must leave nothing behind: error 5 can become the pending one in statement 12
// only because the report of 9 emptied the place.
TEST(ErrorReport, YesGoesOnAndTheNextStatementReportsItsOwnError) {
    Bench bench;
    bench.system.script_answers({DialogAnswer::yes});
    console::raise_error(9);
    console::statement_check(10);
    console::statement_check(11);  // nothing pending: no second box
    EXPECT_EQ(bench.system.dialogs_shown().size(), 1u);

    console::raise_error(5);
    console::statement_check(12);
    auto shown = bench.system.dialogs_shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, "Unhandled Error #5");
    EXPECT_EQ(shown[1].text, "Line:12\nIllegal function call\nContinue?");
    EXPECT_FALSE(bench.console.life.program_parked);
}

// Plays an answer that a yes/no box has no button for. The answers that park are no, abandoned and
// ctrl_break, each tested below.
TEST(ErrorReport, AnyAnswerButNoGoesOn) {
    Bench bench;
    bench.system.script_answers({DialogAnswer::ok});
    console::raise_error(5);
    console::statement_check(1);
    EXPECT_FALSE(bench.console.error.pending());
    EXPECT_FALSE(bench.console.life.stop_requested);
    EXPECT_FALSE(bench.console.life.program_parked);
}

TEST(ErrorReport, NoStopsTheProgramAndParks) {
    Bench bench;
    bench.system.script_answers({DialogAnswer::no});
    console::raise_error(5);
    // Parking does not return to the caller; on the fake it arrives as ProgramParked.
    EXPECT_THROW(console::statement_check(20), ProgramParked);
    EXPECT_TRUE(bench.console.life.stop_requested);
    EXPECT_TRUE(bench.console.life.stopped_by_error);
    EXPECT_TRUE(bench.console.life.program_parked);
}

// A box is abandoned when a stop is already under way, so the program thread only parks and
// stop_requested stays as it was.
TEST(ErrorReport, AnAbandonedBoxParksWithoutAskingToStopAgain) {
    Bench bench;
    bench.system.script_answers({DialogAnswer::abandoned});
    console::raise_error(5);
    EXPECT_THROW(console::statement_check(20), ProgramParked);
    EXPECT_TRUE(bench.console.life.program_parked);
    EXPECT_FALSE(bench.console.life.stop_requested);
}

TEST(ErrorReport, CtrlBreakInTheBoxStopsTheProgramInOrder) {
    Bench bench;
    bench.system.script_answers({DialogAnswer::ctrl_break});
    console::raise_error(5);
    EXPECT_THROW(console::statement_check(20), ProgramParked);
    EXPECT_TRUE(bench.console.life.stop_requested);
    // This flag is what tells a Ctrl+Break from the answer no; both request the stop and park.
    EXPECT_FALSE(bench.console.life.stopped_by_error);
    EXPECT_TRUE(bench.console.life.program_parked);
}

// The caption carries a number except for 11: 257 gives #1, and 502 to 518 give the number less
// 500, so 510 is #10.
struct CriticalCase {
    std::int32_t number;
    const char* caption;
    const char* text;
};

TEST(ErrorReport, CriticalErrorsAreShownAtOnceAndEndTheProcessAsAFailure) {
    const CriticalCase cases[] = {
        {11, "Critical Error", "Division by zero"},   {257, "Critical Error #1", "Out of memory"},
        {502, "Critical Error #2", "Out of memory"},  {510, "Critical Error #10", "Out of memory"},
        {518, "Critical Error #18", "Out of memory"},
    };
    for (const CriticalCase& c : cases) {
        // A critical error must not wait behind an ordinary one already pending, nor report it:
        // one box is shown either way.
        for (bool earlier_error_pending : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << c.number << (earlier_error_pending ? " after 9" : ""));
            Bench bench;
            if (earlier_error_pending) console::raise_error(9);
            try {
                console::raise_error(c.number);
                // Reached only if raise_error comes back; the exception from the fake's exit skips
                // it.
                ADD_FAILURE() << "raise_error returned";
            } catch (const ProcessExited& exited) {
                EXPECT_EQ(exited.status, console::exit_failed);
            }
            auto shown = bench.system.dialogs_shown();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].caption, c.caption);
            EXPECT_EQ(shown[0].text, c.text);
            EXPECT_EQ(shown[0].buttons, DialogButtons::ok);
            // The critical error leaves the pending place alone: 9 is still there if it was raised
            // before, and 0 means none.
            EXPECT_EQ(bench.console.error.error_number, earlier_error_pending ? 9u : 0u);
        }
    }
}

TEST(ErrorReport, StatementCheckWithNothingToDoOnlyClearsAttention) {
    Bench bench;
    // Set by hand with no error, pause or exit behind it, so the check finds no work and must
    // neither show a box nor sleep.
    bench.console.life.attention = true;
    console::statement_check(5);
    EXPECT_FALSE(console::attention());
    EXPECT_TRUE(bench.system.dialogs_shown().empty());
    EXPECT_EQ(bench.system.total_slept_ms(), 0);
}

TEST(ErrorReport, APauseHoldsTheProgramThreadAndTheReportUntilItEnds) {
    Bench bench;
    // Set before the thread starts, so that statement_check cannot get past the pause before it is
    // seen.
    bench.console.life.paused = true;
    console::raise_error(5);
    std::atomic<bool> returned{false};
    std::thread program([&] {
        console::statement_check(33);
        returned = true;
    });

    // Only a sleeping thread shows that the check is held and not merely slow to start. The result
    // is expected, not asserted: leaving the test with the thread unjoined would terminate the
    // process.
    bool held = wait_until([&] { return bench.system.threads_asleep() == 1; });
    EXPECT_TRUE(held) << "statement_check never waited";
    EXPECT_FALSE(returned);
    EXPECT_TRUE(bench.system.dialogs_shown().empty()) << "reported during the pause";

    // As the key that ends a pause does.
    bench.console.life.paused = false;
    // The flag is cleared before this call, so the woken thread finds the pause over and does not
    // go back to sleep.
    bench.console.life.program_wakeup.notify();
    EXPECT_TRUE(wait_until([&] { return returned.load(); }));
    program.join();
    auto shown = bench.system.dialogs_shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Line:33\nIllegal function call\nContinue?");
}

TEST(ErrorReport, AStopDuringAPauseParksWithoutReporting) {
    Bench bench;
    bench.console.life.paused = true;
    console::raise_error(5);
    std::atomic<bool> parked{false};
    std::thread program([&] {
        try {
            console::statement_check(33);
        } catch (const ProgramParked&) {
            // Caught on the thread itself, since an exception leaving a thread's function
            // terminates the process.
            parked = true;
        }
    });

    EXPECT_TRUE(wait_until([&] { return bench.system.threads_asleep() == 1; }));
    // As the stop sequence does.
    bench.console.life.exiting = true;
    // The pause is still set: exiting alone must end the wait, and the pending error gets no box.
    bench.console.life.program_wakeup.notify();
    EXPECT_TRUE(wait_until([&] { return parked.load(); }));
    program.join();
    EXPECT_TRUE(bench.console.life.program_parked);
    EXPECT_TRUE(bench.system.dialogs_shown().empty());
}

// Here exiting is set before the check is entered, so it parks without a wait; the error raised
// meanwhile is not reported.
TEST(ErrorReport, ExitingParksAtTheNextStatementBoundary) {
    Bench bench;
    bench.console.life.exiting = true;
    console::raise_error(5);
    EXPECT_THROW(console::statement_check(1), ProgramParked);
    EXPECT_TRUE(bench.console.life.program_parked);
    EXPECT_TRUE(bench.system.dialogs_shown().empty());
}

// The real trap path: a real integer division by zero on a process of its own.
class TrapSystem : public FakeSystem {
public:
    console::DialogAnswer show_dialog(const console::DialogRequest& request,
                                      console::DialogStop stop) override {
        // The death test matches the child's stderr, the one way the box's contents reach the
        // parent.
        std::fprintf(stderr, "[%s] [%s]\n", request.caption.c_str(), request.text.c_str());
        return FakeSystem::show_dialog(request, stop);
    }
    // Really ends the process, where the fake would throw, so that the parent sees an exit status.
    [[noreturn]] void exit_process(int status) override { _exit(status); }
};

// The processor's own trap is the point, so the undefined-behaviour
// sanitizer must not stop the division first.
__attribute__((no_sanitize("integer-divide-by-zero"))) int divide(int dividend, int divisor) {
    // The caller passes 7 and 0 from volatile variables, which keeps the compiler from working out
    // the result beforehand.
    return dividend / divisor;
}

TEST(ErrorReportDeathTest, AnArithmeticTrapIsTheCriticalDivisionByZero) {
    // This style runs the test binary afresh for the child instead of going on from a bare fork,
    // so threads in the parent do not matter.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child, so the trap routing it installs does not touch the other tests.
    // Both the exit status and the printed box must match.
    EXPECT_EXIT(
        {
            testing_support::ConsoleOn<TrapSystem> fake;
            console::route_arithmetic_trap(fake.console.error);
            volatile int dividend = 7;
            volatile int zero = 0;
            volatile int quotient = divide(dividend, zero);
            (void)quotient;
        },
        testing::ExitedWithCode(console::exit_failed),
        "\\[Critical Error\\] \\[Division by zero\\]");
}

}  // namespace

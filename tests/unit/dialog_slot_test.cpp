#include "console/dialog_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "console/console.h"
#include "console/frame_thread.h"
#include "console/key_queue.h"
#include "console/operations.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_system.h"
#include "tests/support/wait_until.h"

namespace {

using console::DialogAnswer;
using console::DialogButtons;
using testing_support::FakeSystem;
using testing_support::wait_until;
namespace key = console::key;

const console::DialogRequest question{
    "Unhandled Error #5", "Line:12\nIllegal function call\nContinue?", DialogButtons::yes_no};
const console::DialogRequest critical{"Critical Error", "Division by zero", DialogButtons::ok};

// A slot on the fake system, as a front end's thread would hold it, with
// the stop the reporters are given. On the fake, a wait that nothing wakes
// moves the clock to its deadline: a box that looked for the stop on a
// timer would move it.
struct Bench {
    FakeSystem system;
    std::atomic<int> changes{0};
    console::DialogSlot slot{system, [this] { ++changes; }};
    std::atomic<bool> stopping{false};
    console::Wakeup wakeup;
    const std::int64_t start_ms = system.monotonic_ms();

    console::DialogStop stop() { return {stopping, wakeup}; }
    void stop_program() {
        stopping = true;
        wakeup.notify();
    }
    std::optional<std::string> open_caption() {
        std::optional<console::DialogBox> box = slot.open_box();
        if (!box) return std::nullopt;
        return box->caption();
    }
    bool clock_still() { return system.monotonic_ms() == start_ms; }
};

// A reporting thread and what its box answered, once it did.
class Reporter {
public:
    Reporter(Bench& bench, const console::DialogRequest& request)
        : thread_([&bench, &request, this] {
              answer_ = bench.slot.show(request, bench.stop());
              done_ = true;
          }) {}
    bool done() const { return done_; }
    std::optional<DialogAnswer> answer() const {
        if (!done_) return std::nullopt;
        return answer_;
    }

private:
    DialogAnswer answer_{};
    std::atomic<bool> done_{false};
    std::jthread thread_;  // last: it runs once the rest is there
};

TEST(DialogSlot, TheFrontEndsKeysAnswerTheBoxAndWakeTheReporter) {
    Bench bench;
    EXPECT_FALSE(bench.slot.press('y')) << "no box is open";
    Reporter reporter(bench, question);
    ASSERT_TRUE(wait_until([&] { return bench.system.threads_asleep() == 1; }));
    EXPECT_EQ(bench.open_caption(), "Unhandled Error #5");
    EXPECT_EQ(bench.changes, 1) << "the front end draws the new box";

    EXPECT_TRUE(bench.slot.press(key::tab));
    EXPECT_EQ(bench.slot.open_box()->chosen(), 1u);
    EXPECT_EQ(bench.changes, 2) << "and the other button chosen";
    EXPECT_FALSE(reporter.done());
    EXPECT_TRUE(bench.slot.press(key::enter));
    ASSERT_TRUE(wait_until([&] { return reporter.done(); }));
    EXPECT_EQ(reporter.answer(), DialogAnswer::no);
    EXPECT_EQ(bench.open_caption(), std::nullopt) << "the box is gone";
    EXPECT_GE(bench.changes, 3) << "and the front end draws the screen without it";
    EXPECT_TRUE(bench.clock_still()) << "the reporter looked on a timer";
    EXPECT_FALSE(bench.slot.press('n'));
}

// A click answers with the button under it, and nothing elsewhere.
TEST(DialogSlot, AClickOnAButtonAnswersTheBox) {
    Bench bench;
    EXPECT_FALSE(bench.slot.click(0, 0)) << "no box is open";
    Reporter reporter(bench, question);
    ASSERT_TRUE(wait_until([&] { return bench.system.threads_asleep() == 1; }));
    const console::DialogBox box = *bench.slot.open_box();
    EXPECT_TRUE(bench.slot.click(0, 0)) << "the caption bar";
    EXPECT_TRUE(bench.slot.click(box.button_row(), box.buttons()[1].column - 1));
    EXPECT_FALSE(reporter.done());
    EXPECT_TRUE(bench.slot.click(box.button_row(), box.buttons()[1].column));
    ASSERT_TRUE(wait_until([&] { return reporter.done(); }));
    EXPECT_EQ(reporter.answer(), DialogAnswer::no);
}

// The stop wakes the box at once: the wait is woken, never timed out.
TEST(DialogSlot, AStopWhileTheBoxIsOpenEndsItWithoutATimer) {
    for (const console::DialogRequest* request : {&question, &critical}) {
        SCOPED_TRACE(request->caption);
        Bench bench;
        Reporter reporter(bench, *request);
        ASSERT_TRUE(wait_until([&] { return bench.system.threads_asleep() == 1; }))
            << "the reporter sleeps with no deadline";
        ASSERT_TRUE(bench.open_caption());
        bench.stop_program();
        ASSERT_TRUE(wait_until([&] { return reporter.done(); }));
        EXPECT_EQ(reporter.answer(), DialogAnswer::abandoned);
        EXPECT_EQ(bench.open_caption(), std::nullopt);
        EXPECT_TRUE(bench.clock_still());
        EXPECT_EQ(bench.system.total_slept_ms(), 0);
    }
}

TEST(DialogSlot, AReportAfterTheStopShowsNoBox) {
    Bench bench;
    bench.stop_program();
    EXPECT_EQ(bench.slot.show(question, bench.stop()), DialogAnswer::abandoned);
    EXPECT_EQ(bench.changes, 0);
}

// One box at a time: the second report waits, asleep, until the first is
// answered, and then shows its own.
TEST(DialogSlot, ASecondReportWaitsForTheFirstBox) {
    Bench bench;
    Reporter first(bench, question);
    ASSERT_TRUE(wait_until([&] { return bench.system.threads_asleep() == 1; }));
    Reporter second(bench, critical);
    ASSERT_TRUE(wait_until([&] { return bench.system.threads_asleep() == 2; }));
    EXPECT_EQ(bench.open_caption(), "Unhandled Error #5");

    EXPECT_TRUE(bench.slot.press('y'));
    ASSERT_TRUE(wait_until([&] { return first.done(); }));
    EXPECT_EQ(first.answer(), DialogAnswer::yes);
    ASSERT_TRUE(wait_until([&] { return bench.open_caption() == "Critical Error"; }));
    EXPECT_FALSE(second.done());
    EXPECT_TRUE(bench.slot.press(key::escape));
    ASSERT_TRUE(wait_until([&] { return second.done(); }));
    EXPECT_EQ(second.answer(), DialogAnswer::ok);
    EXPECT_TRUE(bench.clock_still());
}

TEST(DialogSlot, AStopEndsTheOpenBoxAndTheOneWaiting) {
    Bench bench;
    Reporter first(bench, question);
    ASSERT_TRUE(wait_until([&] { return bench.system.threads_asleep() == 1; }));
    Reporter second(bench, critical);
    ASSERT_TRUE(wait_until([&] { return bench.system.threads_asleep() == 2; }));
    bench.stop_program();
    ASSERT_TRUE(wait_until([&] { return first.done() && second.done(); }));
    EXPECT_EQ(first.answer(), DialogAnswer::abandoned);
    EXPECT_EQ(second.answer(), DialogAnswer::abandoned);
    EXPECT_EQ(bench.open_caption(), std::nullopt);
    EXPECT_TRUE(bench.clock_still());
}

// The fake system with its boxes shown as the terminal shows them: through
// a slot that the test answers as the terminal's main thread would.
class SlotSystem : public FakeSystem {
public:
    DialogAnswer show_dialog(const console::DialogRequest& request,
                             console::DialogStop stop) override {
        return slot.show(request, stop);
    }
    console::DialogSlot slot{*this, [] {}};
};

// The whole way: the error report's box is open on the program thread when
// the window is closed; the stop sequence wakes the box, the program thread
// parks and the process ends in order.
TEST(DialogSlot, TheStopSequenceEndsTheErrorReportsBox) {
    testing_support::ConsoleOn<SlotSystem> fake;
    std::atomic<bool> parked{false};
    std::jthread program([&] {
        console::raise_error(5);
        try {
            console::statement_check(12);
        } catch (const testing_support::ProgramParked&) {
            parked = true;
        }
    });
    ASSERT_TRUE(wait_until([&] { return fake.system.slot.open_box().has_value(); }));
    ASSERT_TRUE(wait_until([&] { return fake.system.threads_asleep() == 1; }));
    const std::int64_t start_ms = fake.system.monotonic_ms();

    console::request_close(fake.console.life);
    std::optional<int> status;
    try {
        console::run_stop_sequence(fake.console.frame_thread_parts());
    } catch (const testing_support::ProcessExited& exited) {
        status = exited.status;
    }
    EXPECT_EQ(status, console::exit_orderly);
    program.join();
    EXPECT_TRUE(parked);
    EXPECT_FALSE(fake.system.slot.open_box().has_value());
    EXPECT_EQ(fake.system.monotonic_ms(), start_ms) << "something waited on a timer";
}

}  // namespace

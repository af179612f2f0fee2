// The error report in a real terminal: its box over the screen, its answers,
// and the ends it leads to.

#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/game_texts.h"
#include "tests/terminal/tmux_session.h"

namespace terminal_testing {
namespace {

// The first deadline also covers starting the probe; the second covers only its reaction to a key.
constexpr auto start_deadline = 15s;
constexpr auto screen_deadline = 5s;

const std::string environment = "env -u COLORTERM TERM=tmux-256color LANG=C.UTF-8";

// The text need only be part of a row, so it is found whatever stands beside it.
bool shows(TmuxSession& pane, const std::string& text) {
    for (const std::string& line : pane.lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Each test runs the probe in a session of its own. start() must come first, since pane()
// dereferences the session it creates.
class TerminalErrorReport : public ::testing::Test {
protected:
    void start(const std::string& kind) {
        // The kind arrives as the probe's argv[2], after "--terminal"; anything but "critical"
        // raises error 5.
        session_ = std::make_unique<TmuxSession>(80, 30, environment,
                                                 std::string(ERROR_PROBE) + " --terminal " + kind);
    }
    TmuxSession& pane() { return *session_; }

    // The box is drawn only once it takes the keys. The screen under it is
    // the newest frame, which may reach the terminal a frame after the box.
    void wait_for_box(const std::vector<std::string>& texts) {
        // All the texts must show in the same look. A failed ASSERT returns only from this helper,
        // so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(wait_until(
            [&] {
                for (const std::string& text : texts)
                    if (!shows(pane(), text)) return false;
                return true;
            },
            start_deadline))
            << "no box";
        EXPECT_TRUE(
            wait_until([&] { return pane().lines()[0] == "before the error"; }, screen_deadline))
            << "the screen stays under the box";
    }

    // Called after wait_exit, because until the program has ended the terminal is still in its
    // use.
    void expect_restored_terminal() {
        EXPECT_EQ(pane().stty_after(), pane().stty_before()) << "terminal modes";
        EXPECT_EQ(pane().pane_format("alternate_on"), "0") << "alternate screen left";
        EXPECT_EQ(pane().pane_format("cursor_flag"), "1") << "cursor shown";
    }

    void TearDown() override {
        // The session is still alive here, as the fixture's members are destroyed after TearDown.
        // It is null if the test failed before start() made one.
        if (HasFailure() && session_) std::cerr << session_->report();
    }

    std::unique_ptr<TmuxSession> session_;
};

// No, by its letter or by Tab to its button and Enter.
TEST_F(TerminalErrorReport, NoEndsTheProgramWithTheFailureStatus) {
    const std::vector<std::vector<std::string>> answers = {{"n"}, {"Tab", "Enter"}};
    for (const std::vector<std::string>& keys : answers) {
        SCOPED_TRACE(keys.front());
        start("error");
        ASSERT_NO_FATAL_FAILURE(wait_for_box(
            {"Unhandled Error #5", "Line:7", "Illegal function call", "Continue?", "Yes", "No"}));
        for (const std::string& key : keys) pane().send_keys(key);
        EXPECT_EQ(pane().wait_exit(screen_deadline), 70);
        expect_restored_terminal();
    }
}

TEST_F(TerminalErrorReport, EscapeGoesOnAndTheBoxGoes) {
    start("error");
    ASSERT_NO_FATAL_FAILURE(wait_for_box({"Unhandled Error #5"}));
    pane().send_keys("Escape");
    ASSERT_TRUE(pane().wait_for_line(2, "went on", screen_deadline));
    ASSERT_TRUE(pane().wait_for_line(30, game_texts::end_prompt, screen_deadline));
    EXPECT_FALSE(shows(pane(), "Unhandled Error")) << "the box is gone";
    pane().send_keys("C-c");
    EXPECT_EQ(pane().wait_exit(screen_deadline), 0);
    expect_restored_terminal();
}

TEST_F(TerminalErrorReport, CriticalErrorWaitsForEnterAndEndsWithTheFailureStatus) {
    start("critical");
    ASSERT_NO_FATAL_FAILURE(wait_for_box({"Critical Error", "Division by zero", "OK"}));
    EXPECT_EQ(pane().wait_exit(0ms), std::nullopt) << "the box waits for its key";
    pane().send_keys("Enter");
    EXPECT_EQ(pane().wait_exit(screen_deadline), 70);
    expect_restored_terminal();
}

// The program stops while the question is open: the box gives up and the
// game ends in order, the terminal put back.
TEST_F(TerminalErrorReport, AStopWhileTheBoxIsOpenEndsInOrder) {
    for (const bool by_signal : {false, true}) {
        SCOPED_TRACE(by_signal ? "SIGTERM" : "Ctrl+C");
        start("error");
        ASSERT_NO_FATAL_FAILURE(wait_for_box({"Unhandled Error #5"}));
        if (by_signal) {
            const std::optional<int> pid = pane().game_pid(screen_deadline);
            ASSERT_TRUE(pid);
            ASSERT_EQ(kill(*pid, SIGTERM), 0);
        } else {
            pane().send_keys("C-c");
        }
        EXPECT_EQ(pane().wait_exit(screen_deadline), 0);
        expect_restored_terminal();
    }
}

}  // namespace
}  // namespace terminal_testing

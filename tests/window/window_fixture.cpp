/*
 * Runs one program at a time on the test's X server, types commands to it and reports on failure.
 * A test starts a program or the game first; teardown then runs while the program and its window
 * still exist, so a failure report can read both.
 */
#include "tests/window/window_fixture.h"

#include "tests/window/failure_report.h"

namespace window_testing {

void WindowTest::start(const std::vector<std::string>& argv, WindowPlacement placement) {
    // Two windows titled "Untitled" at once could not be told apart.
    program_.reset();
    program_ = std::make_unique<WindowedProgram>(x_, argv, placement);
    ASSERT_NE(program_->window(), 0u) << "no window titled \"Untitled\"\n"
                                      << program_->process().output();
}

void WindowTest::start_game() {
    // A fatal assertion only leaves the function it stands in, so start's failure has to be passed
    // on here before program_ is used.
    ASSERT_NO_FATAL_FAILURE(start({GAME_BINARY}));
    ASSERT_TRUE(program_->wait_for_introduction()) << "the introduction never showed";
}

void WindowTest::command(std::string_view line) {
    type_text(display(), line);
    tap_key(display(), "Return");
}

void WindowTest::TearDown() {
    if (HasFailure() && program_)
        report_failure(display(), program_->window(), &program_->process(), "program");
}

}  // namespace window_testing

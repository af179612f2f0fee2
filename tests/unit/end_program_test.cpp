#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/end_program.h"
#include "console/operations.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_system.h"
#include "tests/support/game_texts.h"
#include "tests/support/screen_reader.h"
#include "tests/support/wait_until.h"

namespace {

using console::DisplayMode;
using testing_support::wait_until;

// The test plays the main thread (keys) and the frame thread (exiting);
// end_program runs on its own program thread.
class EndProgramTest : public testing_support::ConsoleTest {
protected:
    std::atomic<bool> parked{false};
    std::thread program;

    ~EndProgramTest() override {
        if (!program.joinable()) return;
        console.life.exiting = true;
        console.life.program_wakeup.notify();
        program.join();
    }

    void start_end_program() {
        program = std::thread([this] {
            try {
                console::end_program();
            } catch (const testing_support::ProgramParked&) {
                parked = true;
            }
        });
    }

    // Waits until the prompt sleeps until the next key, with nothing that
    // has woken it since it looked.
    bool prompt_waits() {
        if (!wait_until([&] { return console.life.display_mode == DisplayMode::automatic; }))
            return false;
        return wait_until(
                   [&] { return parked || system.asleep_unwoken(console.life.program_wakeup); }) &&
               !parked && system.timed_waits() == 0;
    }

    testing_support::ScreenText screen() {
        const console::ScreenPage& page = *console.screen.page(0);
        return testing_support::read_screen(page.pixels, page.width, page.height);
    }
};

TEST_F(EndProgramTest, PromptOnTheLastRowThenTheNextKeyStopsTheProgram) {
    console::set_screen_mode(12);
    console::set_colors(14, 1);
    console::clear_screen();
    for (int row = 1; row <= 29; ++row)
        console::print_text("Row " + std::to_string(row) + " of the ending", row < 29);
    console::locate(30, 1);
    console::print_text(std::string(80, '#'), false);  // holds a pending line break
    // Text output had gone to the other page; the prompt goes where it shows.
    console::copy_screen_page(0, 1);
    {
        console::MutexLock hold(console.screen.page_lock);
        console.screen.active_page = 1;
    }
    const testing_support::ScreenText before = screen();

    // Typed while the ending was printing: these must not end the prompt.
    console.keys.key_pressed('q');
    console.keys.key_released('q');
    console.keys.key_pressed('w');
    // The dawn ending leaves presentation manual.
    console.life.display_mode = DisplayMode::manual;

    start_end_program();
    ASSERT_TRUE(prompt_waits()) << "the keys typed before the prompt ended it";
    EXPECT_FALSE(console.life.stop_requested);

    const testing_support::ScreenText after = screen();
    for (int row = 1; row <= 29; ++row) EXPECT_EQ(after.line(row), before.line(row)) << row;
    EXPECT_EQ(after.line(30), game_texts::end_prompt);
    for (int column = 1; column <= 80; ++column) {
        const testing_support::Cell& cell = after.at(30, column);
        EXPECT_EQ(cell.background, 1) << column;
        if (cell.code != ' ') {
            EXPECT_EQ(cell.foreground, 14) << column;
        }
    }

    // A modifier alone is no key.
    console.keys.key_pressed(console::key::shift_left);
    ASSERT_TRUE(prompt_waits());

    console.keys.key_pressed('x');
    ASSERT_TRUE(wait_until([&] { return parked.load(); }));
    EXPECT_TRUE(console.life.stop_requested);
    EXPECT_TRUE(console.life.program_parked);
}

TEST_F(EndProgramTest, PromptGoesOnTheLastRowOfTheStartUpScreen) {
    start_end_program();
    ASSERT_TRUE(prompt_waits());
    const console::ScreenPage& page = *console.screen.page(0);
    ASSERT_EQ(page.rows(), 25);
    EXPECT_EQ(screen().line(25), game_texts::end_prompt);
    EXPECT_EQ(screen().at(25, 1).foreground, 7);
}

// Unlike a key, a stop from outside parks the thread without setting stop_requested.
TEST_F(EndProgramTest, StoppingWhileThePromptWaitsParksWithoutAKey) {
    console::set_screen_mode(12);
    start_end_program();
    ASSERT_TRUE(prompt_waits());

    console.life.exiting = true;
    console.life.program_wakeup.notify();
    ASSERT_TRUE(wait_until([&] { return parked.load(); }));
    EXPECT_TRUE(console.life.program_parked);
    EXPECT_FALSE(console.life.stop_requested);
}

}  // namespace

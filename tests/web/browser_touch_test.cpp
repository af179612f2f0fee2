// The page on a touch screen, in Chromium's touch emulation: a tap brings up
// the on-screen keyboard's field, whose typing (an "Unidentified" press and
// the text put in the field, as such keyboards give it) reaches the game as
// key presses, and the buttons under the canvas give the keys it lacks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/system.h"
#include "tests/game/expected_screens.h"
#include "tests/support/game_texts.h"
#include "tests/support/wait_until.h"
#include "tests/web/browser_page.h"

namespace web_testing {
namespace {

using namespace game_texts;

std::vector<std::string> introduction_screen() {
    std::vector<std::string> rows = game_testing::introduction_screen();
    rows.resize(30);
    return rows;
}

class TouchGame : public ::testing::Test {
protected:
    BrowserPage& page() { return *page_; }

    // The introduction on a phone's screen, tapped: the field has the focus
    // and the buttons show under the canvas; Continue leaves the
    // introduction.
    void start_first_turn_by_touch() {
        page_ = std::make_unique<BrowserPage>(WEB_BUILD_DIR "/page");
        ASSERT_TRUE(page().wait_until_running()) << "the game never ran";
        ASSERT_TRUE(page().wait_for_line(introduction_row, introduction[0], 20s))
            << "no introduction";
        EXPECT_EQ(page().command("visible #touch-keys"), "false")
            << "the buttons show with a mouse and a keyboard";
        page().set_viewport(700, 700, 1, true);
        ASSERT_EQ(page().command("tap #screen"), "ok");
        ASSERT_EQ(page().command("focused"), "touch-input") << "the tap gave no field the focus";
        ASSERT_EQ(page().command("visible #touch-keys"), "true") << "no buttons on a touch screen";
        const testing_support::ShownFrame shown = page().shown();
        EXPECT_TRUE(shows_exactly(shown, introduction_screen()))
            << "the buttons disturb the frame: " << shown.fault;
        tap("touch-continue");
        ASSERT_TRUE(page().wait_for_turn(start_location))
            << "Continue did not leave the introduction";
    }

    // A button tapped keeps the focus in the field, so that the on-screen
    // keyboard stays up.
    void tap(const std::string& button) {
        ASSERT_EQ(page().command("tap #" + button), "ok");
        EXPECT_EQ(page().command("focused"), "touch-input") << button << " took the focus";
    }

    void TearDown() override {
        if (HasFailure() && page_) std::cerr << page_->report();
    }

    std::unique_ptr<BrowserPage> page_;
};

// On-screen typing with its Backspace, a physical keyboard's keys in the
// same field typed once each, Enter, and a page gone on from by Continue.
TEST_F(TouchGame, OnScreenTypingMovesAndContinueLeavesAPage) {
    ASSERT_NO_FATAL_FAILURE(start_first_turn_by_touch());
    const int prompt = prompt_row(start_location);
    page().command("soft eats");
    ASSERT_TRUE(page().wait_for_line(prompt, "> EATS"));
    for (int i = 0; i < 3; ++i) page().command("soft-backspace");
    ASSERT_TRUE(page().wait_for_line(prompt, "> E"));
    page().type("as");
    page().command("soft t");
    ASSERT_TRUE(page().wait_for_line(prompt, "> EAST")) << "keys lost or typed twice";
    page().command("soft-enter");
    ASSERT_TRUE(page().wait_for_turn(east_of_start));

    page().command("soft inv");
    page().command("soft-enter");
    ASSERT_TRUE(page().wait_for_line(3, inventory_line));
    tap("touch-continue");
    EXPECT_TRUE(page().wait_for_turn(east_of_start)) << "Continue did not leave the page";
}

// Pause freezes the clock and Continue frees it, used up by the pause; then
// QUIT and Continue end the game: a touch-only play to an ending.
TEST_F(TouchGame, PauseThenQuitToTheEndByTouch) {
    ASSERT_NO_FATAL_FAILURE(start_first_turn_by_touch());
    tap("touch-pause");
    std::this_thread::sleep_for(300ms);
    const std::string clock = page().screen()->line(clock_row);
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(page().screen()->line(clock_row), clock) << "the clock ran on while paused";
    tap("touch-continue");
    EXPECT_TRUE(testing_support::wait_until(
        [&] { return page().screen()->line(clock_row) != clock; }, 5s, 20ms))
        << "Continue did not free the clock";
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(page().screen()->line(prompt_row(start_location)), ">")
        << "the key that ended the pause was typed";

    page().command("soft quit");
    page().command("soft-enter");
    ASSERT_TRUE(page().wait_for_line(last_row, end_prompt));
    EXPECT_EQ(page().attribute("game"), "running") << "the prompt waits for its key";
    tap("touch-continue");
    ASSERT_TRUE(page().wait_for_attribute("game", "ended")) << "Continue did not end the game";
    EXPECT_EQ(page().attribute("exitStatus"), std::to_string(console::exit_orderly));
    EXPECT_EQ(page().command("visible #touch-keys"), "false") << "buttons for an ended game";
}

}  // namespace
}  // namespace web_testing

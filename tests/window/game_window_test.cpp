// The game itself, the real binary in a real X server: what it shows, real
// key events through XTEST, and how it ends.

// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/system.h"
#include "tests/support/screen_reader.h"
#include "tests/window/failure_report.h"
#include "tests/window/x_session.h"

namespace window_testing {
namespace {

using testing_support::ScreenText;

constexpr int screen_width = 640, screen_height = 480;
// Starting takes up to a second before anything shows (the clock base waits
// for a second boundary), more on a loaded machine.
constexpr auto start_deadline = 15s;
constexpr auto screen_deadline = 5s;
constexpr auto exit_deadline = 2s;
constexpr auto page_deadline = 2s;

const std::string introduction_line =
    "WILD ATTACKS...have been happening through out the Pilgrim Park area. It's the";
const std::string title_line = std::string(28, ' ') + "One Shot Before Dawn";
const std::string first_place = "The cold night air embraces you like a mothers hug. You can";
const std::string second_place = "Large iron bars, that stand ten feet tall, and close you in from";
const std::string statue_place =
    "You are standing before a statue of Lord Howarth. He stands so noble";
const std::string end_prompt = "Press any key to continue";

class GameWindow : public ::testing::Test {
protected:
    Display* display() const { return x_.display(); }

    // Runs the game and waits for its introduction in a focused window.
    void start_game() {
        game_ = std::make_unique<Process>(x_, std::vector<std::string>{GAME_BINARY});
        window_ = find_window(display(), "Untitled", start_deadline);
        ASSERT_NE(window_, 0u) << "no window titled \"Untitled\"\n" << game_->output();
        place_and_focus(display(), window_);
        ASSERT_TRUE(wait_for_line(3, introduction_line, start_deadline));
    }

    std::optional<ScreenText> screen() {
        int width = 0, height = 0;
        auto pixels = read_pixels(display(), window_, width, height);
        if (width != screen_width || height != screen_height) return std::nullopt;
        return testing_support::read_bgra_screen(pixels, width, height);
    }

    bool wait_for_line(int row, const std::string& text,
                       std::chrono::milliseconds deadline = screen_deadline) {
        const bool shown = wait_until(
            [&] {
                auto now = screen();
                return now && now->line(row) == text;
            },
            deadline);
        EXPECT_TRUE(shown) << "row " << row << " never showed \"" << text << "\"";
        return shown;
    }

    // A turn is ready for typing once its clock runs: the clock is drawn
    // only after the prompt has thrown away the keys typed before it.
    bool wait_for_turn(const std::string& place) {
        const bool ready = wait_until(
            [&] {
                auto now = screen();
                return now && now->line(20) == place && now->at(2, 36).code == ':';
            },
            screen_deadline);
        EXPECT_TRUE(ready) << "no turn showing \"" << place << "\"";
        return ready;
    }

    // A page throws away the keys typed so far just after it shows, and a
    // key that lands in that moment goes with them; a person would press
    // again. A spare press reaches the next prompt's own drain, or its line
    // as a leading space, which the command ignores.
    bool leave_page(const std::string& place) {
        bool left = false;
        for (int attempt = 0; attempt < 3 && !left; ++attempt) {
            tap_key(display(), "space");
            left = wait_until(
                [&] {
                    auto now = screen();
                    return now && now->line(20) == place;
                },
                page_deadline);
        }
        EXPECT_TRUE(left) << "the page never gave way to \"" << place << "\"";
        return left && wait_for_turn(place);
    }

    void command(const std::string& line) {
        type_text(display(), line);
        tap_key(display(), "Return");
    }

    void TearDown() override {
        if (HasFailure()) report_failure(display(), window_, game_.get(), "game");
    }

    XServer x_;
    std::unique_ptr<Process> game_;
    Window window_ = 0;
};

TEST_F(GameWindow, IntroductionMoveAndPage) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    EXPECT_EQ(window_size(display(), window_), std::pair(screen_width, screen_height));
    auto introduction = screen();
    ASSERT_TRUE(introduction);
    EXPECT_EQ(introduction->line(7), "A silver bullet crafted by the hands of an old world man.");
    EXPECT_EQ(introduction->at(3, 1).foreground, 7);

    tap_key(display(), "space");
    ASSERT_TRUE(wait_for_turn(first_place));
    auto turn = screen();
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->line(6), title_line);
    EXPECT_EQ(turn->line(15),
              "*---------------------------------*   + E *------------------------------------*");
    EXPECT_EQ(turn->line(22), ">");

    command("east");
    ASSERT_TRUE(wait_for_turn(second_place));

    command("inv");
    ASSERT_TRUE(wait_for_line(3, "An old service revolver from the Great War."));
    ASSERT_TRUE(leave_page(second_place));
    EXPECT_EQ(game_->wait_exit(0ms), std::nullopt);
}

TEST_F(GameWindow, TheShotEndsInGreenAndTheEndPromptEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    tap_key(display(), "space");
    ASSERT_TRUE(wait_for_turn(first_place));
    command("e");
    ASSERT_TRUE(wait_for_turn(second_place));
    command("s");
    ASSERT_TRUE(wait_for_turn(statue_place));
    command("fire pistol");
    ASSERT_TRUE(wait_for_line(30, end_prompt));
    auto ending = screen();
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->line(1), "You quickly draw your pistol and aim for the beasts heart.");
    EXPECT_EQ(ending->at(1, 1).foreground, 2);
    EXPECT_EQ(ending->at(30, 1).foreground, 2);

    // A key that lands while the prompt throws away the ones before it is
    // lost with them; a person would press again.
    std::optional<int> status;
    for (int attempt = 0; attempt < 3 && !status; ++attempt) {
        tap_key(display(), "space");
        status = game_->wait_exit(exit_deadline);
    }
    EXPECT_EQ(status, console::exit_orderly);
}

TEST_F(GameWindow, ClosingDuringCommandEntryEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    tap_key(display(), "space");
    ASSERT_TRUE(wait_for_turn(first_place));
    type_text(display(), "nor");
    ASSERT_TRUE(wait_for_line(22, "> NOR"));
    send_close_request(display(), window_);
    EXPECT_EQ(game_->wait_exit(exit_deadline), console::exit_orderly);
}

}  // namespace
}  // namespace window_testing

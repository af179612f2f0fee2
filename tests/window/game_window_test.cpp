// The game itself, the real binary in a real X server: what it shows, real
// key events through XTEST, and its end prompt (every other way it ends is
// in fault_test.cpp).

// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/system.h"
#include "tests/game/expected_screens.h"
#include "tests/support/game_texts.h"
#include "tests/window/scaled_frame.h"
#include "tests/window/window_fixture.h"

namespace window_testing {
namespace {

using namespace game_texts;

constexpr int screen_width = 640, screen_height = 480;

class GameWindow : public WindowTest {};

// Every size the X server gave each top-level window, from its creation on,
// as a connection of the test's own hears of them.
class TopLevelSizes {
public:
    explicit TopLevelSizes(const XServer& x) : display_(XOpenDisplay(x.display_name().c_str())) {
        if (display_ == nullptr) return;
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
    }
    ~TopLevelSizes() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    TopLevelSizes(const TopLevelSizes&) = delete;
    TopLevelSizes& operator=(const TopLevelSizes&) = delete;

    bool listening() const { return display_ != nullptr; }

    std::vector<std::pair<int, int>> of(Window window) {
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent event{};
            XNextEvent(display_, &event);
            if (event.type == CreateNotify)
                sizes_[event.xcreatewindow.window].emplace_back(event.xcreatewindow.width,
                                                                event.xcreatewindow.height);
            else if (event.type == ConfigureNotify)
                sizes_[event.xconfigure.window].emplace_back(event.xconfigure.width,
                                                             event.xconfigure.height);
        }
        return sizes_[window];
    }

private:
    Display* display_;
    std::map<Window, std::vector<std::pair<int, int>>> sizes_;
};

// The window opens at the size it keeps, the screen's times the scale, and
// the introduction is what it shows first: a start-up screen of 640x400
// shown before it would have resized the window to that and back.
TEST_F(GameWindow, OpensAtTheSizeItKeeps) {
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        TopLevelSizes sizes(x_);
        ASSERT_TRUE(sizes.listening());
        ASSERT_NO_FATAL_FAILURE(start({GAME_BINARY, "--scale", std::to_string(scale)}));
        ASSERT_TRUE(wait_until(
            [&] {
                return shows_exactly(read_shown_frame(display(), window()),
                                     game_testing::introduction_screen());
            },
            start_deadline, screen_poll))
            << "the introduction never showed";
        const std::vector<std::pair<int, int>> seen = sizes.of(window());
        ASSERT_FALSE(seen.empty()) << "the window's creation went unheard";
        for (const auto& size : seen)
            EXPECT_EQ(size, std::pair(screen_width * scale, screen_height * scale));
    }
}

TEST_F(GameWindow, IntroductionMoveAndPage) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    EXPECT_EQ(window_size(display(), window()), std::pair(screen_width, screen_height));
    auto introduction = program().screen();
    ASSERT_TRUE(introduction);
    EXPECT_EQ(introduction->line(7), game_texts::introduction[4]);
    EXPECT_EQ(introduction->at(3, 1).foreground, 7);

    tap_key(display(), "space");
    ASSERT_TRUE(program().wait_for_turn(start_location));
    auto turn = program().screen();
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->line(6), title_line);
    EXPECT_EQ(turn->line(15),
              "*---------------------------------*   + E *------------------------------------*");
    EXPECT_EQ(turn->line(prompt_row(start_location)), ">");

    command("east");
    ASSERT_TRUE(program().wait_for_turn(east_of_start));

    // The page throws away the command's own keys before it shows, so the
    // first key pressed once it shows leaves it.
    command("inv");
    ASSERT_TRUE(program().wait_for_line(3, inventory_line));
    tap_key(display(), "space");
    ASSERT_TRUE(program().wait_for_turn(east_of_start)) << "the page did not give way";
    EXPECT_EQ(process().wait_exit(0ms), std::nullopt);
}

TEST_F(GameWindow, TheShotEndsInGreenAndTheEndPromptEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    tap_key(display(), "space");
    ASSERT_TRUE(program().wait_for_turn(start_location));
    command("e");
    ASSERT_TRUE(program().wait_for_turn(east_of_start));
    command("s");
    ASSERT_TRUE(program().wait_for_turn(statue_location));
    command("fire pistol");
    ASSERT_TRUE(program().wait_for_line(last_row, end_prompt));
    auto ending = program().screen();
    ASSERT_TRUE(ending);
    // The prompt alone on the last row, under the ending's text.
    EXPECT_EQ(testing_support::compare_lines(game_testing::end_prompt_below(shot_story), *ending),
              "");
    EXPECT_EQ(ending->at(1, 1).foreground, 2);
    EXPECT_EQ(ending->at(last_row, 1).foreground, 2);
    EXPECT_TRUE(process().running()) << "ended before the key";

    // The prompt throws away the keys typed before it shows; the first key
    // pressed once it shows ends the game.
    tap_key(display(), "space");
    EXPECT_EQ(process().wait_exit(screen_deadline), console::exit_orderly);
}

}  // namespace
}  // namespace window_testing

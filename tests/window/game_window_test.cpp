// The game itself, the real binary in a real X server: what it shows, real
// key events through XTEST, and how it ends.

#include <signal.h>

#include <optional>
#include <ostream>
#include <string>

#include "console/system.h"
#include "tests/support/game_texts.h"
#include "tests/window/window_fixture.h"

namespace window_testing {
namespace {

using namespace game_texts;

constexpr int screen_width = 640, screen_height = 480;

class GameWindow : public WindowTest {};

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
    EXPECT_EQ(ending->line(1), shot_line);
    EXPECT_EQ(ending->at(1, 1).foreground, 2);
    EXPECT_EQ(ending->at(last_row, 1).foreground, 2);

    // The prompt throws away the keys typed before it shows; the first key
    // pressed once it shows ends the game.
    tap_key(display(), "space");
    EXPECT_EQ(process().wait_exit(screen_deadline), console::exit_orderly);
}

// Every way a desktop ends a program ends the game in order, with status 0,
// in the middle of a command: its window closed by the manager, destroyed by
// another client (xdotool windowclose, a manager's clean-up), which sends no
// close request, or the process sent a signal (kill, Ctrl+C in the terminal
// it was started from, that terminal going away).
enum class Ending { close_request, destroyed_window, sigterm, sigint, sighup };

const char* name_of(Ending ending) {
    switch (ending) {
        case Ending::close_request:
            return "CloseRequest";
        case Ending::destroyed_window:
            return "DestroyedWindow";
        case Ending::sigterm:
            return "Sigterm";
        case Ending::sigint:
            return "Sigint";
        case Ending::sighup:
            return "Sighup";
    }
    return "";
}
void PrintTo(Ending ending, std::ostream* out) { *out << name_of(ending); }
std::string ending_name(const ::testing::TestParamInfo<Ending>& ending) {
    return name_of(ending.param);
}

class EndingDuringCommandEntry : public GameWindow, public ::testing::WithParamInterface<Ending> {
protected:
    void end_the_game() {
        switch (GetParam()) {
            case Ending::close_request:
                send_close_request(display(), window());
                break;
            case Ending::destroyed_window:
                XDestroyWindow(display(), window());
                XFlush(display());
                break;
            case Ending::sigterm:
                kill(process().pid(), SIGTERM);
                break;
            case Ending::sigint:
                kill(process().pid(), SIGINT);
                break;
            case Ending::sighup:
                kill(process().pid(), SIGHUP);
                break;
        }
    }
};

TEST_P(EndingDuringCommandEntry, EndsTheGameInOrder) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    tap_key(display(), "space");
    ASSERT_TRUE(program().wait_for_turn(start_location));
    type_text(display(), "nor");
    ASSERT_TRUE(program().wait_for_line(prompt_row(start_location), "> NOR"));
    end_the_game();
    EXPECT_EQ(process().wait_exit(screen_deadline), console::exit_orderly) << process().output();
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingDuringCommandEntry,
                         ::testing::Values(Ending::close_request, Ending::destroyed_window,
                                           Ending::sigterm, Ending::sigint, Ending::sighup),
                         ending_name);

}  // namespace
}  // namespace window_testing

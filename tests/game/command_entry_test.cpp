/*
 * Types at the game's prompt key by key and checks the echoed row, then enters lines and checks
 * which of them move the player. A line that is refused must leave the first turn's screen as it
 * was, apart from the clock.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/key_queue.h"
#include "tests/game/expected_screens.h"
#include "tests/game/game_session.h"

namespace game_testing {
namespace {

using testing_support::compare_lines;

TEST(CommandEntry, TakesLettersAndSpacesInCapitalsAndBackspace) {
    GameSession game;
    game.start_playing();
    const int row = prompt_row(1);
    game.type("x");
    game.tap(console::key::backspace);
    game.tap(console::key::backspace);  // on an empty line: stays empty
    // The digit and punctuation must vanish. The expected row has three spaces: the prompt's own
    // and the two typed here.
    game.type("  e7?!.");
    for (std::int32_t ignored : {console::key::tab, console::key::del, console::key::up,
                                 console::key::escape, console::key::f1})
        game.tap(ignored);
    game.press(console::key::shift_left);
    game.tap('X');
    game.release(console::key::shift_left);
    game.type(" y");
    ASSERT_TRUE(game.expect_row(row, ">   EX Y"));
    for (int i = 0; i < 3; ++i) game.tap(console::key::backspace);
    game.type(" x");
    ASSERT_TRUE(game.expect_row(row, ">   E X"));
    game.tap(console::key::backspace);
    // "  E " goes in with its spaces, and is matched without them.
    EXPECT_EQ(shown_location(game.command("")), 2);
}

TEST(CommandEntry, EmptyAndUnrecognisedLinesChangeNothing) {
    GameSession game;
    game.start_playing();
    // Spaces around a command are forgiven, but not a doubled or missing one inside it: the padded
    // form below does move the player.
    for (std::string_view line : {"", "   ", "?", "go  east", "goeast", "e e", "look"})
        EXPECT_EQ(compare_lines(turn_screen(1), without_clock(game.command(line))), "")
            << "\"" << line << "\"";
    EXPECT_EQ(shown_location(game.command(" go east ")), 2);
}

TEST(CommandEntry, ALineTooLongForThePromptRowStartsOnTheNext) {
    GameSession game;
    game.start_playing();
    // After the two columns of "> ", 79 letters would need column 81, so they go whole onto the
    // next row and leave the prompt alone on its own.
    const std::string line(79, 'a');
    game.type(line);
    std::vector<std::string> expected = turn_screen(1);
    expected.back() = ">";
    expected.push_back(std::string(79, 'A'));
    ASSERT_TRUE(
        game.expect_screen(std::vector<std::string>(expected.begin() + 2, expected.end()), 3));
    EXPECT_EQ(compare_lines(turn_screen(1), without_clock(game.command(""))), "");
}

}  // namespace
}  // namespace game_testing

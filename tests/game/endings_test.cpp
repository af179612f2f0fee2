#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/game/expected_screens.h"
#include "tests/game/game_session.h"
#include "tests/support/game_texts.h"

namespace game_testing {
namespace {

using game_texts::dawn_story;
using game_texts::reasoning_story;
using game_texts::shot_story;
using testing_support::compare_lines;

// The assertion leaves just this helper when it fails; the calling test carries on and fails again
// at its ending.
void walk_to_statue(GameSession& game) {
    game.command("e");
    ASSERT_EQ(shown_location(game.command("s")), 5);
}

// The ending's text with the end prompt under it, all in one colour, and one
// more key ends the program.
void expect_ending(GameSession& game, const std::vector<std::string>& story, std::uint8_t colour) {
    // Waits for the full text first, so the colour is read from the finished screen. The program
    // must still be running until finish() gives it the last key.
    ASSERT_TRUE(game.expect_screen(end_prompt_below(story)));
    EXPECT_TRUE(drawn_in(game.screen(), colour));
    EXPECT_FALSE(game.ended());
    EXPECT_TRUE(game.finish());
}

TEST(Endings, TheShotInGreen) {
    GameSession game;
    game.start_playing();
    walk_to_statue(game);
    game.enter_line("FIRE PISTOL");
    expect_ending(game, shot_story, 2);
}

TEST(Endings, ReasoningWithTheBeastInGreen) {
    GameSession game;
    game.start_playing();
    walk_to_statue(game);
    game.enter_line("reason with it");
    expect_ending(game, reasoning_story, 2);
}

TEST(Endings, AShotWastedOnNothingOnlyWarns) {
    GameSession game;
    game.start_playing();
    game.enter_line("FIRE PISTOL");
    ASSERT_TRUE(game.expect_screen(game_texts::warning_page));
    ASSERT_TRUE(game.settle_on_page());
    game.tap('k');
    ASSERT_TRUE(game.wait_for_prompts(2));
    walk_to_statue(game);
    game.enter_line("FIRE PISTOL");
    expect_ending(game, shot_story, 2);
}

TEST(Endings, QuitInEachFormShowsTheEndPromptOverTheTurn) {
    for (std::string_view form : {"END", "quit", "EXIT", "q", "  Quit "}) {
        SCOPED_TRACE(std::string(form));
        GameSession game;
        game.start_playing();
        game.enter_line(form);
        std::string echo(form);
        for (char& c : echo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ASSERT_TRUE(game.expect_row(30, game_texts::end_prompt));
        EXPECT_EQ(
            compare_lines(end_prompt_below(turn_screen(1, echo)), without_clock(game.screen())),
            "");
        EXPECT_TRUE(clock_ms(game.screen()).has_value());
        EXPECT_TRUE(drawn_in(game.screen(), 7));
        EXPECT_TRUE(game.finish());
    }
}

TEST(Endings, DawnAtThePrompt) {
    GameSession game;
    game.start_playing();
    game.type("nor");
    // Makes sure the letters have arrived, so that dawn interrupts a half-typed command. The
    // advance that follows is the whole ten-minute countdown.
    ASSERT_TRUE(game.expect_row(prompt_row(1), "> NOR"));
    game.advance_ms(600'000);
    expect_ending(game, dawn_story, 7);
}

TEST(Endings, DawnDuringAPageComesWithTheNextPrompt) {
    GameSession game;
    game.start_playing();
    game.enter_line("i");
    ASSERT_TRUE(game.expect_row(1, game_texts::inventory_page[0]));
    ASSERT_TRUE(game.settle_on_page());
    game.advance_ms(600'000);
    game.tap('k');
    ASSERT_TRUE(game.wait_for_prompts(2));
    // The frame that entry presented is the dawn itself: no clock, no prompt.
    EXPECT_EQ(compare_lines(dawn_story, game.prompt_frame(1)), "");
    expect_ending(game, dawn_story, 7);
}

// The countdown goes on across midnight as if the day did not turn over.
TEST(Endings, TheNightRunsOnAcrossMidnight) {
    GameSession game(86'400 - 120);
    const std::int64_t start_ms = game.system().monotonic_ms();
    const std::optional<std::int64_t> first_ms = clock_ms(game.start_playing());
    // The first prompt frame seen may be a pass or two after the first.
    ASSERT_TRUE(first_ms);
    EXPECT_LE(*first_ms, 600'000);
    EXPECT_GE(*first_ms, 600'000 - (game.system().monotonic_ms() - start_ms));
    game.advance_ms(300'000);  // three minutes past midnight now
    std::optional<std::int64_t> left;
    ASSERT_TRUE(wait_until([&] {
        left = clock_ms(game.screen());
        return left && *left <= 300'000;
    })) << "the clock shows "
        << game.screen().line(2);
    EXPECT_GT(*left, 200'000);
    game.advance_ms(300'000);
    expect_ending(game, dawn_story, 7);
}

TEST(Endings, ADawnBeforeMidnightStillComesAfterIt) {
    GameSession game(86'400 - 700);  // dawn a hundred seconds before midnight
    game.start_playing();
    game.enter_line("i");
    ASSERT_TRUE(game.expect_row(1, game_texts::inventory_page[0]));
    ASSERT_TRUE(game.settle_on_page());
    game.advance_ms(800'000);  // back at the prompt after midnight
    game.tap('k');
    expect_ending(game, dawn_story, 7);
}

}  // namespace
}  // namespace game_testing

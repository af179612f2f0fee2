#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "console/key_queue.h"
#include "tests/game/expected_screens.h"
#include "tests/game/game_session.h"

namespace game_testing {
namespace {

using testing_support::compare_lines;

TEST(Opening, IntroductionWaitsForAKeyThatReachesTheQueue) {
    GameSession game;
    game.start();
    ASSERT_TRUE(game.expect_screen(introduction_screen()));
    EXPECT_TRUE(drawn_in(game.screen(), 7));

    // Modifier keys alone put nothing in the character ring.
    for (std::int32_t modifier :
         {console::key::shift_left, console::key::ctrl_right, console::key::alt_left}) {
        game.press(modifier);
        game.release(modifier);
    }
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(game.settle_on_page());
    EXPECT_EQ(compare_lines(introduction_screen(), game.screen()), "");
    EXPECT_EQ(game.prompts_started(), 0);

    game.tap('k');
    ASSERT_TRUE(game.wait_for_prompts(1));
    const ScreenText first_turn = game.prompt_frame(0);
    EXPECT_EQ(compare_lines(turn_screen(1), without_clock(first_turn)), "");
    EXPECT_TRUE(drawn_in(first_turn, 7));
}

TEST(Opening, TheNightStartsWhenTheIntroductionKeyIsTaken) {
    GameSession game;
    game.start();
    ASSERT_TRUE(game.expect_screen(introduction_screen()));
    game.advance_ms(3'600'000);  // an hour spent reading does not count
    const std::int64_t key_ms = game.system().monotonic_ms();
    game.tap('k');
    ASSERT_TRUE(game.wait_for_prompts(1));
    const ScreenText first_turn = game.prompt_frame(0);
    // On a slow machine the first prompt frame seen may be a pass or two
    // after the first (a newer frame replaces one not yet taken, as in the
    // window), its clock a frame's wait or two later: it counts from the
    // key, never from before it.
    const std::int64_t since_key_ms = game.system().monotonic_ms() - key_ms;
    const std::optional<std::int64_t> left_ms = clock_ms(first_turn);
    ASSERT_TRUE(left_ms) << first_turn.line(2);
    EXPECT_LE(*left_ms, 600'000);
    EXPECT_GE(*left_ms, 600'000 - since_key_ms);
    EXPECT_LT(since_key_ms, 3'600'000);
}

TEST(Opening, AKeyQueuedBeforeTheIntroductionEndsItAndLaterKeysAreDropped) {
    GameSession game;
    game.type("xyz");  // before the game starts: x ends the page, y and z wait
    game.start();
    ASSERT_TRUE(game.wait_for_prompts(1));
    EXPECT_EQ(compare_lines(turn_screen(1), without_clock(game.prompt_frame(0))), "");
    // Had y and z reached the prompt, this would be "YZE" and go nowhere.
    EXPECT_EQ(shown_location(game.command("e")), 2);
}

}  // namespace
}  // namespace game_testing

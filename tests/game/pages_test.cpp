/*
 * Opens the game's text pages by command and checks what each shows and how many keys leave it. A
 * command is entered without waiting for a prompt, the expected page is awaited, and the following
 * prompt frame must show the turn at the unchanged location. Commands that open no page go through
 * command() instead, which waits for the next prompt itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/expected_screens.h"
#include "tests/game/game_session.h"
#include "tests/support/game_texts.h"

namespace game_testing {
namespace {

using game_texts::help_page;
using game_texts::inventory_page;
using game_texts::revolver_page;
using game_texts::statue_page;
using game_texts::warning_page;
using game_texts::werewolf_page;
using testing_support::compare_lines;

// Opens a page with `line`, checks it, and leaves it with one key: the keys
// typed for the command must not end it.
void expect_one_key_page(GameSession& game, std::string_view line,
                         const std::vector<std::string>& page, int location) {
    SCOPED_TRACE(std::string(line));
    // The count doubles as the index of the next frame: with 3 prompts so far, frames 0 to 2
    // exist, and leaving the page brings the count to 4 and adds frame 3.
    const int prompts = game.prompts_started();
    game.enter_line(line);
    ASSERT_TRUE(game.expect_screen(page));
    EXPECT_TRUE(drawn_in(game.screen(), 7));
    // The page can be visible before the command's keys are drained. Settling first means the
    // unchanged prompt count below shows that those keys did not end the page, and that the next
    // tap is the one that does.
    ASSERT_TRUE(game.settle_on_page());
    EXPECT_EQ(game.prompts_started(), prompts);
    game.tap('k');
    ASSERT_TRUE(game.wait_for_prompts(prompts + 1));
    EXPECT_EQ(compare_lines(turn_screen(location), without_clock(game.prompt_frame(prompts))), "");
}

TEST(Pages, HelpTakesTwoKeys) {
    GameSession game;
    game.start_playing();
    for (std::string_view form : {"HELP", "h"}) {
        SCOPED_TRACE(std::string(form));
        const int prompts = game.prompts_started();
        game.enter_line(form);
        ASSERT_TRUE(game.expect_screen(help_page));
        // Beginning the wait clears the wake flag, so the key is tapped only after that, when it
        // can still end the wait.
        ASSERT_TRUE(game.settle_on_key_wait());
        game.tap('k');  // ends the wait, and is thrown away with the command's keys
        ASSERT_TRUE(game.settle_on_page());
        EXPECT_EQ(compare_lines(help_page, game.screen()), "");
        EXPECT_EQ(game.prompts_started(), prompts);
        game.tap('k');
        ASSERT_TRUE(game.wait_for_prompts(prompts + 1));
        EXPECT_EQ(compare_lines(turn_screen(1), without_clock(game.prompt_frame(prompts))), "");
    }
}

TEST(Pages, InventoryInEachOfItsForms) {
    GameSession game;
    game.start_playing();
    for (std::string_view form : {"INVENTORY", "inv", "ITEMS", "i"})
        expect_one_key_page(game, form, inventory_page, 1);
}

TEST(Pages, ExaminationsAwayFromTheStatue) {
    GameSession game;
    game.start_playing();
    expect_one_key_page(game, "fire pistol", warning_page, 1);
    expect_one_key_page(game, "EXAMINE PISTOL", revolver_page, 1);
    // What belongs to the centre of the park does nothing elsewhere.
    for (std::string_view line :
         {"EXAMINE WEREWOLF", "EXAMINE STATUE", "REASON WITH IT", "use", "take", "drink", "unlock"})
        EXPECT_EQ(compare_lines(turn_screen(1), without_clock(game.command(line))), "") << line;
}

TEST(Pages, ExaminationsAtTheStatue) {
    GameSession game;
    game.start_playing();
    game.command("e");
    // From location 1, east leads to 2 and south from there to 5. The pages below are checked
    // against location 5, so the test stops here if the walk went elsewhere.
    ASSERT_EQ(shown_location(game.command("s")), 5);
    expect_one_key_page(game, "examine werewolf", werewolf_page, 5);
    expect_one_key_page(game, "EXAMINE STATUE", statue_page, 5);
    expect_one_key_page(game, "EXAMINE PISTOL", revolver_page, 5);
}

}  // namespace
}  // namespace game_testing

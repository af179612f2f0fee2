/*
 * Opens the game's text pages by command and checks their wording, their colour and how many keys
 * it takes to leave them. The expected pages stand at the top; expect_one_key_page runs the whole
 * visit for a page that one key closes, and help, which needs two, has its own test. Each visit
 * must begin at a waiting prompt and ends at the next one, so several can follow each other in one
 * game.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/expected_screens.h"
#include "tests/game/game_session.h"

namespace game_testing {
namespace {

using testing_support::compare_lines;

// expect_screen also requires the rows below the last line to be empty, so a page that left part
// of the turn on the screen would fail.
const std::vector<std::string> help_page = {
    "HERE ARE SOME BASIC COMMANDS THAT CAN BE USED IN THE GAME...",
    "",
    "NORTH, EAST ,SOUTH, AND WEST - MOVE TO AN AVAILABLE LOCATION",
    "EXAMINE (OBJECT)             - EXAMINE AN OBJECT",
    "USE (OBJECT)                 - USE AN OBJECT",
    "TAKE (OBJECT)                - TAKE OR MOVE AN OBJECT",
    "INVENTORY                    - VIEW YOUR INVENTORY",
    "DRINK                        - DRINK BEER",
    "UNLOCK                       - UNLOCK DOOR",
    "HELP                         - VIEW THIS SCREEN",
    "END                          - END GAME",
    "",
    "PRESS ANY KEY...",
};

const std::vector<std::string> inventory_page = {
    "INVENTORY...", "", "An old service revolver from the Great War.", "", "PRESS ANY KEY...",
};

const std::vector<std::string> warning_page = {
    "Not smart to waste the only round you have on nothing...",
};

// The wording, odd spellings included, has to match what the game shows, so a correction here
// alone would fail the test.
const std::vector<std::string> werewolf_page = {
    "The monsterous creature stand eight feet tall and is covered in a",
    "wave of fur. His/her pants are torn to shreds. It growls at you",
    "with a look of hungry in it's eye's.",
};

const std::vector<std::string> revolver_page = {
    "The detail put into those old service revolver, is quite wonderful.",
    "It's a shame you only have one silver bullet.",
};

const std::vector<std::string> statue_page = {
    "The state of the statue of Lord Howarth is quite sad. The copper",
    "as turned a sickly green mixed with bird dropping's makes it appear",
    "older than it is. A sign reads -In honor of England's greatest",
    "Lord, may he be in our thoughts and prayers 1845.-",
};

// Opens a page with `line`, checks it, and leaves it with one key: the keys
// typed for the command must not end it.
void expect_one_key_page(GameSession& game, std::string_view line,
                         const std::vector<std::string>& page, int location) {
    SCOPED_TRACE(std::string(line));
    // Frames are indexed from 0, so the count so far is also the index of the next one: after one
    // prompt, the test waits for two and reads frame 1.
    const int prompts = game.prompts_started();
    game.enter_line(line);
    ASSERT_TRUE(game.expect_screen(page));
    EXPECT_TRUE(drawn_in(game.screen(), 7));
    // The key must come after the typed command has been drained from the queue, or it could be
    // thrown away with it.
    ASSERT_TRUE(game.settle_on_page());
    // Still no new prompt, so neither the letters nor Enter closed the page.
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
        // Help first waits in wait_for_key, not in a page's polling loop. That wait clears the
        // wake flag as it begins, so the key is held back until then.
        ASSERT_TRUE(game.settle_on_key_wait());
        game.tap('k');  // ends the wait, and is thrown away with the command's keys
        ASSERT_TRUE(game.settle_on_page());
        // The page is unchanged and no prompt has begun, which shows that the first key alone does
        // not leave it.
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

// The commands in the closing loop must open no page: command() returns only when another prompt
// comes, and its frame must again show location 1.
TEST(Pages, ExaminationsAwayFromTheStatue) {
    GameSession game;
    game.start_playing();
    // Firing comes first, so the revolver page after it must still speak of one silver bullet.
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
    // East leads from location 1 to 2, and south from there to 5, where the statue stands.
    game.command("e");
    ASSERT_EQ(shown_location(game.command("s")), 5);
    expect_one_key_page(game, "examine werewolf", werewolf_page, 5);
    expect_one_key_page(game, "EXAMINE STATUE", statue_page, 5);
    expect_one_key_page(game, "EXAMINE PISTOL", revolver_page, 5);
}

}  // namespace
}  // namespace game_testing

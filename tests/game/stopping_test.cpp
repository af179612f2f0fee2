/*
 * Brings the game to different waiting points and checks that the stop sequence parks it from
 * each. Every case pairs a name for the failure trace with a function that drives a session there,
 * and the loop then calls stop() and reads the console's life flags.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/game/expected_screens.h"
#include "tests/game/game_session.h"
#include "tests/support/game_texts.h"

namespace game_testing {
namespace {

// Closing the window stops the game wherever it waits: it parks at its next
// statement boundary, or inside the console's own wait.
TEST(Stopping, TheGameParksWhereverItWaits) {
    struct Case {
        const char* where;
        std::function<void(GameSession&)> reach;
    };
    const Case cases[] = {
        {"introduction",
         [](GameSession& game) {
             game.start();
             game.expect_screen(introduction_screen());
         }},
        {"prompt",
         [](GameSession& game) {
             game.start_playing();
             // No Enter follows, so the stop arrives while a line is half typed.
             game.type("nor");
         }},
        {"inventory page",
         [](GameSession& game) {
             game.start_playing();
             game.enter_line("i");
             game.expect_row(1, game_texts::inventory_page[0]);
             game.settle_on_page();
         }},
        {"help page",
         [](GameSession& game) {
             game.start_playing();
             game.enter_line("help");
             game.settle_on_key_wait();
         }},
        {"end prompt",
         [](GameSession& game) {
             game.start_playing();
             game.enter_line("quit");
             game.expect_row(30, game_texts::end_prompt);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // A fresh session for each case, because a parked program does not run on; its destructor
        // joins both threads before the next case begins.
        GameSession game;
        c.reach(game);
        EXPECT_TRUE(game.stop());
        EXPECT_TRUE(game.console().life.program_parked.load());
        // ended() needs this flag as well as program_parked, so parked without it tells a stop
        // from outside apart from a program that ended itself.
        EXPECT_FALSE(game.console().life.stop_requested.load());
    }
}

}  // namespace
}  // namespace game_testing

#include "adventure/adventure.h"

#include "adventure/colours.h"
#include "adventure/command_interpreter.h"
#include "adventure/game_state.h"
#include "adventure/opening_screens.h"
#include "adventure/park_map.h"
#include "adventure/statement.h"
#include "console/operations.h"
#include "console/text_screen.h"

namespace adventure {

namespace {
constexpr float night_minutes = 10;
constexpr float night_seconds = 0;
constexpr float seconds_per_minute = 60;
constexpr double clock_accuracy_s = 0.001;
}  // namespace

void run_adventure() {
    GameState state;
    state.location = start_location;
    step();
    state.has_pistol = 1;
    step();
    console::set_screen_mode(console::graphics_mode);
    step();
    console::set_colors(light_grey, black);
    step();
    console::clear_screen();
    step();
    state.night_minutes = night_minutes;
    step();
    state.night_seconds = night_seconds;
    step();
    state.night_length = state.night_minutes * seconds_per_minute + state.night_seconds;
    step();
    state.exit_hints = park_exit_hints();
    step();
    show_introduction();
    step();
    // The night starts when the introduction's key is taken. The deadline is
    // a time of day that may lie past midnight; the clock deals with that.
    state.dawn_deadline = console::seconds_since_midnight(clock_accuracy_s) + state.night_length;
    step();
    for (;;) {
        step();
        play_turn(state);
    }
}

}  // namespace adventure

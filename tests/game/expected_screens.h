#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/game_texts.h"
#include "tests/support/screen_reader.h"

namespace game_testing {

using game_texts::prompt_row;

// What the player should see, written out from the game's design rather than
// taken from the game's own tables.

std::vector<std::string> introduction_screen();

// A whole turn at a location with the prompt's echo; row 2 (the clock) empty.
std::vector<std::string> turn_screen(int location, std::string_view echo = "");

// The screen with the clock's cells (row 2, columns 32 to 42) blanked, so
// that a turn compares with turn_screen whatever time was left.
testing_support::ScreenText without_clock(testing_support::ScreenText screen);

// Every character cell that is not blank is drawn in `foreground` on black,
// and every blank cell is black.
bool drawn_in(const testing_support::ScreenText& screen, std::uint8_t foreground);

// The location a turn shows, from its description; 0 when none matches.
int shown_location(const testing_support::ScreenText& screen);

std::vector<std::string> end_prompt_below(std::vector<std::string> rows);

}  // namespace game_testing

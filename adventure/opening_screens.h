#pragma once

#include <string_view>

#include "adventure/game_state.h"

namespace adventure {

// The introduction page; returns once a key has been taken.
void show_introduction();

// Clears the screen and draws rows 1 to 19 of a turn: the title block, the
// compass of the player's location and the HELP hint. The cursor is left at
// column 1 of row 20.
void draw_turn_header(const GameState& state);

// Rows 14 to 16: a compass box with a letter for each direction the hint names.
void draw_compass(std::string_view exit_hint);

// Polls until a key arrives and throws it away.
void await_key();

// Throws away every key that is waiting.
void drain_keys();

}  // namespace adventure

#pragma once

#include <string>
#include <string_view>

#include "adventure/game_state.h"

namespace adventure {

// One turn: the header, the description, one command carried out.
void play_turn(GameState& state);

// The description of the player's location, from row 20.
void describe_location(const GameState& state);

// Prints the prompt, reads a command and carries out the first row of the
// command table that it matches. Returns unless the command ends the program;
// anything unrecognised is ignored without a word.
void handle_command(GameState& state);

// Upper-cases a to z, then removes trailing and leading spaces.
std::string normalise_command(std::string_view typed);

}  // namespace adventure

#pragma once

#include <span>
#include <string_view>

#include "adventure/game_state.h"
#include "adventure/text_lines.h"

namespace adventure {

enum class Direction { north, east, south, west };

// One path between neighbouring locations, walked in one direction.
struct Move {
    Location from = 0;
    Location to = 0;
};

// The exit hints of the nine locations, as start-up files them.
ExitHints park_exit_hints();

// The exit hint of the player's location. A location outside the park is a
// run-time error 9, and the first hint stands in for it.
std::string_view exit_hint(const GameState& state);

// The paths in one direction, in the order they are tried. A location that
// is no path's start has the park's wall on that side.
std::span<const Move> moves(Direction direction);

// The description of a location; none for a location outside the park.
TextLines description(Location location);

}  // namespace adventure

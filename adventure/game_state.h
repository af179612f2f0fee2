#pragma once

#include <array>
#include <string>
#include <string_view>

namespace adventure {

// A park location, 1 to 9, numbered row by row from the north-west corner of
// the three-by-three grid. Like every number of the game it is a float; only
// whole values ever occur, so comparing it with whole constants is exact.
using Location = float;

inline constexpr int location_count = 9;
inline constexpr Location start_location = 1;
// The centre of the park: the statue of Lord Howarth, and the werewolf.
inline constexpr Location statue_location = 5;

// The open directions of each location in words ("SOUTH OR EAST"). They decide
// which letters the compass shows and are never printed.
struct ExitHints {
    std::array<std::string_view, location_count> texts{};  // texts[0] is location 1
};

// The adventure's whole state, owned by run_adventure. Start-up fills it in
// its own order; until then everything is zero.
struct GameState {
    Location location = 0;
    float has_pistol = 0;  // 1 while the player carries the revolver
    // The NightClock: the length of the night and the time of day it ends.
    float night_minutes = 0;
    float night_seconds = 0;
    float night_length = 0;    // seconds
    double dawn_deadline = 0;  // seconds since midnight; may lie past 86,400
    ExitHints exit_hints;
    std::string command;  // the last command typed, normalised
};

}  // namespace adventure

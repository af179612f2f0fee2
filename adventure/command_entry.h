#pragma once

#include <cstdint>
#include <string>

#include "adventure/game_state.h"

namespace adventure {

// Lets the player type one line after the prompt while the night clock runs,
// and returns it on Enter: capital letters and spaces exactly as typed,
// possibly empty. When dawn comes first it plays the dawn ending instead and
// never returns.
std::string read_command(const GameState& state);

// The start of read_command: throws away every key event and character
// queued before the entry began.
void drain_entry_keys();

// The night left at the time of day `now_s`, in whole milliseconds; 0 or less
// once dawn has come. Carried across midnight: the deadline keeps counting
// from the evening before while the time of day starts again from 0.
std::int64_t remaining_night_ms(const GameState& state, double now_s);

// "###:##.###" values of the clock: whole minutes and the seconds left over.
struct ClockReading {
    float minutes = 0;
    float seconds = 0;
};
ClockReading clock_reading(std::int64_t remaining_ms);

}  // namespace adventure

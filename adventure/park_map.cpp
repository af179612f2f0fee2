/*
 * Holds the park's fixed data, a three-by-three grid of exits, paths and descriptions, with the
 * lookups into it. Exit words and paths are separate tables: the words decide which compass
 * letters are drawn, the paths where a move leads, so a change to one needs the same change in the
 * other. Lookups by location share a range test before the number becomes an index.
 */
#include "adventure/park_map.h"

#include <array>
#include <cmath>

#include "console/error_report.h"
#include "console/operations.h"

namespace adventure {

namespace {

// The compass searches these texts for NORTH, EAST, SOUTH and WEST, so the order of the words is
// free but their spelling in capitals is not.
constexpr ExitHints exit_hints = {{
    "SOUTH OR EAST",
    "WEST, EAST, OR SOUTH",
    "WEST OR SOUTH",
    "NORTH, SOUTH, OR EAST",
    "NORTH, SOUTH, EAST, OR WEST",
    "NORTH, SOUTH, OR WEST",
    "NORTH OR EAST",
    "EAST, WEST, OR NORTH",
    "NORTH OR WEST",
}};

// North takes 3 from the location, south adds 3, east adds 1 and west takes 1. Steps over the edge
// are left out: 3 ends its row, so there is no {3, 4} going east. A location starts at most one
// path per table.
constexpr Move north_moves[] = {{7, 4}, {4, 1}, {8, 5}, {5, 2}, {9, 6}, {6, 3}};
constexpr Move east_moves[] = {{1, 2}, {2, 3}, {4, 5}, {5, 6}, {7, 8}, {8, 9}};
constexpr Move south_moves[] = {{1, 4}, {4, 7}, {2, 5}, {5, 8}, {3, 6}, {6, 9}};
constexpr Move west_moves[] = {{3, 2}, {2, 1}, {6, 5}, {5, 4}, {9, 8}, {8, 7}};

constexpr std::string_view location_1[] = {
    "The cold night air embraces you like a mothers hug. You can",
    "feel the eye's of the beast upon you.",
};
constexpr std::string_view location_2[] = {
    "Large iron bars, that stand ten feet tall, and close you in from",
    "the modern world. The lights from the lanterns that are placed on",
    "the streets, give you a sense of hope.",
};
constexpr std::string_view location_3[] = {
    "Not a person in sight, nor a cab could be heard, and you are",
    "surrounded by tree's and brush.",
};
constexpr std::string_view location_4[] = {
    "The cobblestone path echos with every step you take. The scent of a",
    "dog that has gone for years without a bath, fills the air.",
};
constexpr std::string_view location_5[] = {
    "You are standing before a statue of Lord Howarth. He stands so noble",
    "and yet ignores the world unfolding before him.",
};
constexpr std::string_view location_6[] = {
    "While a light fog begin's to roll in. You can hear what could only",
    "be described as a dog growling in defense. Trying to ward off others.",
};
constexpr std::string_view location_7[] = {
    "The moon is at it's highest peak and is strangely larger then you have",
    "ever seen before. Like it's calling out to something in the night.",
};
constexpr std::string_view location_8[] = {
    "A rustling comes from the bushes beside you. Quickly you turn to find",
    "that it's nothing but the wind.",
};
constexpr std::string_view location_9[] = {
    "A scream echoes out through the park. Nothing but a moment of sheer",
    "panic over comes you. The thought of this being the end makes you sick",
    "to your stomach.",
};

// The order must follow the location numbers. A missing entry would still compile and leave an
// empty description at the end.
const std::array<TextLines, location_count> descriptions = {
    location_1, location_2, location_3, location_4, location_5,
    location_6, location_7, location_8, location_9,
};

// Only the whole numbers 1 to 9 name a location.
bool in_park(Location location) {
    // The floor test rejects 4.5 instead of letting it be cut to 4. NaN fails the comparisons and
    // is rejected too.
    return location >= 1 && location <= location_count && std::floor(location) == location;
}

}  // namespace

ExitHints park_exit_hints() { return exit_hints; }

std::string_view exit_hint(const GameState& state) {
    if (!in_park(state.location)) {
        // Raising the error does not leave the function; a pending error is reported at a later
        // step, so the caller still needs a valid text until then.
        console::raise_error(console::error_subscript_out_of_range);
        return state.exit_hints.texts[0];
    }
    // Reads the copy filed in the state, which is empty until start-up fills it. Location 5 gives
    // index 4.
    return state.exit_hints.texts[static_cast<int>(state.location) - 1];
}

std::span<const Move> moves(Direction direction) {
    switch (direction) {
        case Direction::north:
            return north_moves;
        case Direction::east:
            return east_moves;
        case Direction::south:
            return south_moves;
        case Direction::west:
            return west_moves;
    }
    // Reached only by a value outside the four directions; the empty span makes a move find no
    // path.
    return {};
}

TextLines description(Location location) {
    if (!in_park(location)) return {};
    return descriptions[static_cast<int>(location) - 1];
}

}  // namespace adventure

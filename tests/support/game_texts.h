#pragma once

#include <array>
#include <string>
#include <vector>

// What the game shows, as the player reads it, for the tests and the
// benchmark: written out from the game's design rather than taken from the
// game's own tables, so that a changed text is caught.
namespace game_texts {

// Rows 3 to 7 of the introduction.
inline const std::vector<std::string> introduction = {
    "WILD ATTACKS...have been happening through out the Pilgrim Park area. It's the",
    "middle of the night and the latest sighting, has placed the creature in this",
    "area. People have been turning up dead all over town...and they say it's here.",
    "Somewhere, lurking in the darkness. You only have one shot to bring it down.",
    "A silver bullet crafted by the hands of an old world man.",
};
inline constexpr int introduction_row = 3;

inline const std::string title_line = std::string(28, ' ') + "One Shot Before Dawn";

// Each location's description, from row 20 of a turn; the prompt follows it.
inline const std::array<std::vector<std::string>, 9> descriptions = {{
    {"The cold night air embraces you like a mothers hug. You can",
     "feel the eye's of the beast upon you."},
    {"Large iron bars, that stand ten feet tall, and close you in from",
     "the modern world. The lights from the lanterns that are placed on",
     "the streets, give you a sense of hope."},
    {"Not a person in sight, nor a cab could be heard, and you are",
     "surrounded by tree's and brush."},
    {"The cobblestone path echos with every step you take. The scent of a",
     "dog that has gone for years without a bath, fills the air."},
    {"You are standing before a statue of Lord Howarth. He stands so noble",
     "and yet ignores the world unfolding before him."},
    {"While a light fog begin's to roll in. You can hear what could only",
     "be described as a dog growling in defense. Trying to ward off others."},
    {"The moon is at it's highest peak and is strangely larger then you have",
     "ever seen before. Like it's calling out to something in the night."},
    {"A rustling comes from the bushes beside you. Quickly you turn to find",
     "that it's nothing but the wind."},
    {"A scream echoes out through the park. Nothing but a moment of sheer",
     "panic over comes you. The thought of this being the end makes you sick", "to your stomach."},
}};
// The locations the tests walk through: the start, east of it, and the statue.
inline constexpr int start_location = 1, east_of_start = 2, statue_location = 5;

inline constexpr int clock_row = 2, place_row = 20, last_row = 30;
// The night clock stands in columns 32 to 42 of its row, " mmm:ss.fff".
inline constexpr int clock_colon_column = 36;

inline int prompt_row(int location) {
    return place_row + static_cast<int>(descriptions[location - 1].size());
}

// The first row of the inventory page.
inline const std::string inventory_line = "An old service revolver from the Great War.";
inline const std::string help_title =
    "HERE ARE SOME BASIC COMMANDS THAT CAN BE USED IN THE GAME...";
// The first row of the ending after "fire pistol" at the statue.
inline const std::string shot_line = "You quickly draw your pistol and aim for the beasts heart.";
// The last row once the game has ended.
inline const std::string end_prompt = "Press any key to continue";

}  // namespace game_texts

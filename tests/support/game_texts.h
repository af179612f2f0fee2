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

// The rows of the turn screen above the place, after the title.
inline const std::string written_by_line = std::string(33, ' ') + "Written by";
inline const std::string author_line = std::string(33, ' ') + "R.T. Vossen";
inline const std::string edition_line = std::string(29, ' ') + "First edition 2015";
inline const std::string help_hint_line = "If you are stuck just type HELP.";

// The pages that commands show, from row 1.
inline const std::vector<std::string> help_page = {
    "HERE ARE SOME BASIC COMMANDS THAT CAN BE USED IN THE GAME...",
    "",
    "NORTH, EAST ,SOUTH, AND WEST - MOVE TO AN AVAILABLE LOCATION",
    "EXAMINE (OBJECT)             - EXAMINE AN OBJECT",
    "USE (OBJECT)                 - USE AN OBJECT",
    "TAKE (OBJECT)                - TAKE OR MOVE AN OBJECT",
    "INVENTORY                    - VIEW YOUR INVENTORY",
    "DRINK                        - DRINK BEER",
    "UNLOCK                       - UNLOCK DOOR",
    "HELP                         - VIEW THIS SCREEN",
    "END                          - END GAME",
    "",
    "PRESS ANY KEY...",
};

inline const std::vector<std::string> inventory_page = {
    "INVENTORY...", "", "An old service revolver from the Great War.", "", "PRESS ANY KEY...",
};

inline const std::vector<std::string> warning_page = {
    "Not smart to waste the only round you have on nothing...",
};

inline const std::vector<std::string> werewolf_page = {
    "The monsterous creature stand eight feet tall and is covered in a",
    "wave of fur. His/her pants are torn to shreds. It growls at you",
    "with a look of hungry in it's eye's.",
};

inline const std::vector<std::string> revolver_page = {
    "The detail put into those old service revolver, is quite wonderful.",
    "It's a shame you only have one silver bullet.",
};

inline const std::vector<std::string> statue_page = {
    "The state of the statue of Lord Howarth is quite sad. The copper",
    "as turned a sickly green mixed with bird dropping's makes it appear",
    "older than it is. A sign reads -In honor of England's greatest",
    "Lord, may he be in our thoughts and prayers 1845.-",
};

// The rows of the three endings, from row 1, above the end prompt.
inline const std::vector<std::string> shot_story = {
    "You quickly draw your pistol and aim for the beasts heart.",
    "This causes the Werewolf to charge at you with the speed of",
    "a train. Without a moment to spare you fire at the beast with",
    "the the only thing that'll stop it. The bullet enters it's",
    "body and the creature that once was transformed back into",
    "The lovely Miss Ivory, heiress to the steel mill in town.",
    "How could this have happened? There is more to this mystery",
    "then meets the eye.",
};

inline const std::vector<std::string> reasoning_story = {
    "In some attempt to reason with the beast, it lunges at you",
    "and knocking you to the ground. Before it takes your life, it",
    "chuckles in your face and murders you upon the cobblestone",
    "pathway.",
};

inline const std::vector<std::string> dawn_story = {
    "The light of the morning sun erases the darkness from the landscape.",
    "Before you know it the beast vanishes from sight and escapes from",
    "the park. You are left alone to wonder just who or what that creature",
    "is.",
};

// The first rows the tests wait for: the help page's, the inventory's
// item and the shot ending's.
inline const std::string& help_title = help_page[0];
inline const std::string& inventory_line = inventory_page[2];
inline const std::string& shot_line = shot_story[0];
// The last row once the game has ended.
inline const std::string end_prompt = "Press any key to continue";

}  // namespace game_texts

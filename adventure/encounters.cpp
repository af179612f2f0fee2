#include "adventure/encounters.h"

#include "adventure/colours.h"
#include "adventure/command_interpreter.h"
#include "adventure/opening_screens.h"
#include "adventure/statement.h"
#include "adventure/text_lines.h"
#include "console/operations.h"

namespace adventure {

namespace {

constexpr std::string_view warning_page[] = {
    "Not smart to waste the only round you have on nothing...",
};

constexpr std::string_view werewolf_page[] = {
    "The monsterous creature stand eight feet tall and is covered in a",
    "wave of fur. His/her pants are torn to shreds. It growls at you",
    "with a look of hungry in it's eye's.",
};

constexpr std::string_view revolver_page[] = {
    "The detail put into those old service revolver, is quite wonderful.",
    "It's a shame you only have one silver bullet.",
};

constexpr std::string_view statue_page[] = {
    "The state of the statue of Lord Howarth is quite sad. The copper",
    "as turned a sickly green mixed with bird dropping's makes it appear",
    "older than it is. A sign reads -In honor of England's greatest",
    "Lord, may he be in our thoughts and prayers 1845.-",
};

constexpr std::string_view shot_story[] = {
    "You quickly draw your pistol and aim for the beasts heart.",
    "This causes the Werewolf to charge at you with the speed of",
    "a train. Without a moment to spare you fire at the beast with",
    "the the only thing that'll stop it. The bullet enters it's",
    "body and the creature that once was transformed back into",
    "The lovely Miss Ivory, heiress to the steel mill in town.",
    "How could this have happened? There is more to this mystery",
    "then meets the eye.",
    "",
};

constexpr std::string_view reasoning_story[] = {
    "In some attempt to reason with the beast, it lunges at you",
    "and knocking you to the ground. Before it takes your life, it",
    "chuckles in your face and murders you upon the cobblestone",
    "pathway.",
    "",
};

// The keys typed for the fatal command are still queued, so the wait ends at
// once and the console's end prompt follows straight away.
[[noreturn]] void play_ending(TextLines story) {
    console::clear_screen();
    step();
    console::set_colors(green, black);
    step();
    console::clear_screen();
    step();
    print_lines(story);
    await_key();
    step();
    console::end_program();
}

}  // namespace

void show_warning(GameState&) { show_key_page(warning_page); }
void show_werewolf(GameState&) { show_key_page(werewolf_page); }
void show_revolver(GameState&) { show_key_page(revolver_page); }
void show_statue(GameState&) { show_key_page(statue_page); }

void shot_ending() { play_ending(shot_story); }
void reasoning_ending() { play_ending(reasoning_story); }

}  // namespace adventure

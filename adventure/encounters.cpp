/*
 * Holds four fixed pages of text and hands them to the shared key page, which shows the lines and
 * waits; when a page may appear is decided by the command table's conditions, not here.
 */
#include "adventure/encounters.h"

#include "adventure/key_page.h"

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

}  // namespace

// The state goes unused in these four functions, but the parameter must stay: the command table
// stores them as carry_out pointers, which take a GameState reference.
void show_warning(GameState&) { show_key_page(warning_page); }
void show_werewolf(GameState&) { show_key_page(werewolf_page); }
void show_revolver(GameState&) { show_key_page(revolver_page); }
void show_statue(GameState&) { show_key_page(statue_page); }

}  // namespace adventure

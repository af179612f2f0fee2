/*
 * Shows a closing story and ends the program, by one of two routes. The endings chosen by a
 * command share a routine that clears the screen, turns it green and polls for a key before
 * ending. Dawn interrupts the typing of a command instead, so it keeps the current colours, waits
 * for no key and has to present its own screen.
 */
#include "adventure/endings.h"

#include <string_view>

#include "adventure/colours.h"
#include "adventure/opening_screens.h"
#include "adventure/statement.h"
#include "adventure/text_lines.h"
#include "console/operations.h"

namespace adventure {

namespace {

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

constexpr std::string_view dawn_story[] = {
    "The light of the morning sun erases the darkness from the landscape.",
    "Before you know it the beast vanishes from sight and escapes from",
    "the park. You are left alone to wonder just who or what that creature",
    "is.",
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

void shot_ending() { play_ending(shot_story); }
void reasoning_ending() { play_ending(reasoning_story); }

// Called from within a frame of read_command. As it never returns, the clock is not drawn with a
// remaining time of 0 or less.
void dawn_ending() {
    console::clear_screen();
    step();
    print_lines(dawn_story);
    // While a line is being typed, frames appear when presented, and automatic presenting resumes
    // only on Enter. Without this call the story could stay undisplayed.
    console::present_screen();
    step();
    console::end_program();
}

}  // namespace adventure

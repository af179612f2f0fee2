#include "adventure/opening_screens.h"

#include <string>

#include "adventure/park_map.h"
#include "adventure/statement.h"
#include "adventure/text_lines.h"
#include "console/operations.h"

namespace adventure {

namespace {

constexpr std::string_view introduction[] = {
    "",
    "",
    "WILD ATTACKS...have been happening through out the Pilgrim Park area. It's the",
    "middle of the night and the latest sighting, has placed the creature in this",
    "area. People have been turning up dead all over town...and they say it's here.",
    "Somewhere, lurking in the darkness. You only have one shot to bring it down.",
    "A silver bullet crafted by the hands of an old world man.",
    "",
};

// A title row: a text between runs of spaces. The rows of spaces are printed
// like any other text, in the current colours.
struct TitleRow {
    int spaces_before = 0;
    std::string_view text;
    int spaces_after = 0;
};

// Rows 1 to 13; row 2 stays empty for the night clock.
constexpr TitleRow title_rows[] = {
    {0, "", 0},  {0, "", 0},
    {74, "", 0}, {74, "", 0},
    {74, "", 0}, {28, "One Shot Before Dawn", 26},
    {74, "", 0}, {33, "Written by", 31},
    {74, "", 0}, {33, "R.T. Vossen", 0},
    {0, "", 0},  {29, "First edition 2015", 0},
    {0, "", 0},
};

// Rows 17 to 19, under the compass.
constexpr std::string_view help_hint[] = {
    "",
    "If you are stuck just type HELP.",
    "",
};

// The compass box. Its indents are fixed: the letters N, + and S stand in
// column 39, W in 37 and E in 41, and the middle row fills all 80 columns,
// so its line break leaves no empty row behind it.
constexpr std::string_view compass_indent = "                                      ";  // 38
constexpr std::string_view compass_left_arm = "*---------------------------------* ";
constexpr std::string_view compass_centre = " + ";
constexpr std::string_view compass_right_arm = " *------------------------------------*";
constexpr std::string_view closed_side = " ";

bool names(std::string_view exit_hint, std::string_view direction) {
    return exit_hint.find(direction) != std::string_view::npos;
}

// A compass row above or below the box: the letter or nothing.
void print_compass_pole(std::string_view exit_hint, std::string_view direction,
                        std::string_view letter) {
    console::print_text(compass_indent, false);
    step();
    const bool open = names(exit_hint, direction);
    step();
    console::print_text(open ? letter : "", true);
    step();
}

// A letter at a side of the box, or a space where the wall is.
void print_compass_side(std::string_view exit_hint, std::string_view direction,
                        std::string_view letter) {
    const bool open = names(exit_hint, direction);
    step();
    console::print_text(open ? letter : closed_side, false);
    step();
}

}  // namespace

void show_introduction() {
    print_lines(introduction);
    await_key();
}

void draw_turn_header(const GameState& state) {
    console::clear_screen();
    step();
    for (const TitleRow& row : title_rows) {
        step();
        const std::string text = std::string(row.spaces_before, ' ') + std::string(row.text) +
                                 std::string(row.spaces_after, ' ');
        step();
        console::print_text(text, true);
        step();
    }
    const std::string_view hint = exit_hint(state);
    step();
    draw_compass(hint);
    step();
    print_lines(help_hint);
}

void draw_compass(std::string_view exit_hint) {
    print_compass_pole(exit_hint, "NORTH", "N");
    console::print_text(compass_left_arm, false);
    step();
    print_compass_side(exit_hint, "WEST", "W");
    console::print_text(compass_centre, false);
    step();
    print_compass_side(exit_hint, "EAST", "E");
    console::print_text(compass_right_arm, true);
    step();
    print_compass_pole(exit_hint, "SOUTH", "S");
}

void await_key() {
    for (;;) {
        step();
        const bool taken = !console::poll_key().empty();
        step();
        if (taken) return;
    }
}

void drain_keys() {
    for (;;) {
        step();
        const bool empty = console::poll_key().empty();
        step();
        if (empty) return;
    }
}

}  // namespace adventure

/*
 * Builds the rows of text the game tests expect and reads facts back from captured screens.
 * Builders return rows from the top down; turn_screen and shown_location must agree that a
 * description starts on row 20.
 */
#include "tests/game/expected_screens.h"

#include <array>

#include "tests/support/game_texts.h"

namespace game_testing {

namespace {

using game_texts::descriptions;

// Which letters the compass shows at each location: north, west, east, south.
struct Compass {
    bool north, west, east, south;
};
// Indexed by location - 1. The letters fit a three-by-three grid numbered row by row: location 1,
// the north-west corner, has only east and south.
constexpr std::array<Compass, 9> compasses = {{
    {false, false, true, true},
    {false, true, true, true},
    {false, true, false, true},
    {true, false, true, true},
    {true, true, true, true},
    {true, true, false, true},
    {true, false, true, false},
    {true, true, true, false},
    {true, true, false, false},
}};

std::string spaces(int count) { return std::string(count, ' '); }

}  // namespace

std::vector<std::string> introduction_screen() {
    std::vector<std::string> rows(game_texts::introduction_row - 1);
    rows.insert(rows.end(), game_texts::introduction.begin(), game_texts::introduction.end());
    return rows;
}

// Location must be 1 to 9, as it indexes the tables unchecked. Nineteen fixed rows come before the
// description.
std::vector<std::string> turn_screen(int location, std::string_view echo) {
    const Compass& compass = compasses[location - 1];
    std::vector<std::string> rows = {
        "",
        "",
        "",
        "",
        "",
        game_texts::title_line,
        "",
        game_texts::written_by_line,
        "",
        game_texts::author_line,
        "",
        game_texts::edition_line,
        "",
        compass.north ? spaces(38) + "N" : "",
        std::string("*---------------------------------* ") + (compass.west ? "W" : " ") + " + " +
            (compass.east ? "E" : " ") + " *------------------------------------*",
        compass.south ? spaces(38) + "S" : "",
        "",
        game_texts::help_hint_line,
        "",
    };
    for (const std::string& line : descriptions[location - 1]) rows.push_back(line);
    std::string prompt = "> " + std::string(echo);
    // Drops trailing blanks, so an empty echo leaves just ">"; the ">" itself means a non-blank is
    // found every time.
    prompt.erase(prompt.find_last_not_of(' ') + 1);
    rows.push_back(prompt);
    return rows;
}

// Blanks columns 32 to 42 of row 2, which turn_screen leaves empty; works on a copy, and colours
// stay.
testing_support::ScreenText without_clock(testing_support::ScreenText screen) {
    if (screen.cells.size() >= 2)
        for (int column = 32; column <= 42; ++column) screen.cells[1][column - 1].code = ' ';
    return screen;
}

bool drawn_in(const testing_support::ScreenText& screen, std::uint8_t foreground) {
    for (const auto& row : screen.cells)
        for (const testing_support::Cell& cell : row) {
            if (cell.background != 0) return false;
            // A space shows no foreground, so its colour is not compared.
            if (cell.code != ' ' && cell.foreground != foreground) return false;
        }
    return true;
}

// Gives 0 when row 20 is absent or matches no description's first line.
int shown_location(const testing_support::ScreenText& screen) {
    for (int location = 1; location <= 9; ++location)
        if (screen.cells.size() >= 20 && screen.line(20) == descriptions[location - 1][0])
            return location;
    return 0;
}

std::vector<std::string> end_prompt_below(std::vector<std::string> rows) {
    // Pads or cuts to 29 rows so the prompt lands on row 30: 21 rows gain 8 empty ones.
    rows.resize(29);
    rows.push_back(game_texts::end_prompt);
    return rows;
}

}  // namespace game_testing

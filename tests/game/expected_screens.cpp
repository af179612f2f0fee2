#include "tests/game/expected_screens.h"

#include <array>

namespace game_testing {

namespace {

const std::array<std::vector<std::string>, 9> descriptions = {{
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

// Which letters the compass shows at each location: north, west, east, south.
struct Compass {
    bool north, west, east, south;
};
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
    return {
        "",
        "",
        "WILD ATTACKS...have been happening through out the Pilgrim Park area. It's the",
        "middle of the night and the latest sighting, has placed the creature in this",
        "area. People have been turning up dead all over town...and they say it's here.",
        "Somewhere, lurking in the darkness. You only have one shot to bring it down.",
        "A silver bullet crafted by the hands of an old world man.",
    };
}

std::vector<std::string> turn_screen(int location, std::string_view echo) {
    const Compass& compass = compasses[location - 1];
    std::vector<std::string> rows = {
        "",
        "",
        "",
        "",
        "",
        spaces(28) + "One Shot Before Dawn",
        "",
        spaces(33) + "Written by",
        "",
        spaces(33) + "R.T. Vossen",
        "",
        spaces(29) + "First edition 2015",
        "",
        compass.north ? spaces(38) + "N" : "",
        std::string("*---------------------------------* ") + (compass.west ? "W" : " ") + " + " +
            (compass.east ? "E" : " ") + " *------------------------------------*",
        compass.south ? spaces(38) + "S" : "",
        "",
        "If you are stuck just type HELP.",
        "",
    };
    for (const std::string& line : descriptions[location - 1]) rows.push_back(line);
    std::string prompt = "> " + std::string(echo);
    prompt.erase(prompt.find_last_not_of(' ') + 1);
    rows.push_back(prompt);
    return rows;
}

int prompt_row(int location) { return 20 + static_cast<int>(descriptions[location - 1].size()); }

testing_support::ScreenText without_clock(testing_support::ScreenText screen) {
    if (screen.cells.size() >= 2)
        for (int column = 32; column <= 42; ++column) screen.cells[1][column - 1].code = ' ';
    return screen;
}

bool drawn_in(const testing_support::ScreenText& screen, std::uint8_t foreground) {
    for (const auto& row : screen.cells)
        for (const testing_support::Cell& cell : row) {
            if (cell.background != 0) return false;
            if (cell.code != ' ' && cell.foreground != foreground) return false;
        }
    return true;
}

int shown_location(const testing_support::ScreenText& screen) {
    for (int location = 1; location <= 9; ++location)
        if (screen.cells.size() >= 20 && screen.line(20) == descriptions[location - 1][0])
            return location;
    return 0;
}

std::vector<std::string> end_prompt_below(std::vector<std::string> rows) {
    rows.resize(29);
    rows.push_back("Press any key to continue");
    return rows;
}

}  // namespace game_testing

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/game/expected_screens.h"
#include "tests/game/game_session.h"

namespace game_testing {
namespace {

using testing_support::compare_lines;

enum Side { north, east, south, west };

// Where each direction leads from a location (0 where the wall stands), and
// a way there from the start.
struct Place {
    int location;
    std::array<int, 4> to;  // north, east, south, west
    std::vector<Side> route;
};

const std::vector<Place>& park() {
    static const std::vector<Place> places = {
        {1, {0, 2, 4, 0}, {}},
        {2, {0, 3, 5, 1}, {east}},
        {3, {0, 0, 6, 2}, {east, east}},
        {4, {1, 5, 7, 0}, {south}},
        {5, {2, 6, 8, 4}, {east, south}},
        {6, {3, 0, 9, 5}, {east, east, south}},
        {7, {4, 8, 0, 0}, {south, south}},
        {8, {5, 9, 0, 7}, {south, south, east}},
        {9, {6, 0, 0, 8}, {south, east, south, east}},
    };
    return places;
}

// Each direction's forms, typed in turn and in both cases.
constexpr std::array<std::array<const char*, 4>, 4> forms = {{
    {"N", "north", "GO NORTH", "n"},
    {"e", "EAST", "go east", "E"},
    {"S", "south", "GO SOUTH", "s"},
    {"w", "WEST", "go west", "W"},
}};

Side opposite(Side side) { return static_cast<Side>((side + 2) % 4); }

class ParkWalk {
public:
    explicit ParkWalk(GameSession& game) : game_(game) {}

    // Goes one way and checks the whole turn that follows.
    void go(Side side, int expected) {
        const std::string form = forms[side][used_[side]++ % 4];
        const ScreenText turn = game_.command(form);
        EXPECT_EQ(compare_lines(turn_screen(expected), without_clock(turn)), "")
            << "\"" << form << "\" from " << location_;
        EXPECT_TRUE(clock_ms(turn).has_value()) << "no clock after \"" << form << "\"";
        location_ = shown_location(turn);
    }

    int location() const { return location_; }

private:
    GameSession& game_;
    int location_ = 1;
    std::array<int, 4> used_{};
};

// One game for each location: there by its route, then every side tried,
// and back after each path taken.
TEST(ParkMap, EveryPathAndEveryWallWithTheCompassOfEachLocation) {
    for (const Place& place : park()) {
        SCOPED_TRACE("location " + std::to_string(place.location));
        GameSession game;
        ASSERT_EQ(compare_lines(turn_screen(1), without_clock(game.start_playing())), "");
        ParkWalk walk(game);
        for (Side side : place.route) walk.go(side, park()[walk.location() - 1].to[side]);
        ASSERT_EQ(walk.location(), place.location);
        for (Side side : {north, east, south, west}) {
            const int to = place.to[side];
            walk.go(side, to == 0 ? place.location : to);
            if (to != 0) walk.go(opposite(side), place.location);
        }
    }
}

}  // namespace
}  // namespace game_testing

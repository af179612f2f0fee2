#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/game/expected_screens.h"
#include "tests/game/game_session.h"

namespace game_testing {
namespace {

using testing_support::compare_lines;

enum Side { north, east, south, west };

// Where each direction leads from locations 1 to 9; 0 where the wall stands.
struct Exits {
    std::array<int, 4> to;  // north, east, south, west
};
constexpr std::array<Exits, 9> park = {{
    {{0, 2, 4, 0}},
    {{0, 3, 5, 1}},
    {{0, 0, 6, 2}},
    {{1, 5, 7, 0}},
    {{2, 6, 8, 4}},
    {{3, 0, 9, 5}},
    {{4, 8, 0, 0}},
    {{5, 9, 0, 7}},
    {{6, 0, 0, 8}},
}};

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

TEST(ParkMap, EveryPathAndEveryWallWithTheCompassOfEachLocation) {
    GameSession game;
    ASSERT_EQ(compare_lines(turn_screen(1), without_clock(game.start_playing())), "");
    ParkWalk walk(game);
    // A snake through the grid, trying all four sides at every location.
    const std::array<int, 9> snake = {1, 2, 3, 6, 5, 4, 7, 8, 9};
    for (std::size_t i = 0; i < snake.size(); ++i) {
        const int location = snake[i];
        ASSERT_EQ(walk.location(), location);
        const Exits& exits = park[location - 1];
        for (Side side : {north, east, south, west}) {
            const int to = exits.to[side];
            walk.go(side, to == 0 ? location : to);
            if (to != 0) walk.go(opposite(side), location);
        }
        if (i + 1 == snake.size()) break;
        for (Side side : {north, east, south, west})
            if (exits.to[side] == snake[i + 1]) walk.go(side, snake[i + 1]);
    }
}

}  // namespace
}  // namespace game_testing

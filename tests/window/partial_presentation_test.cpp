// The window draws only the rows of each new frame that changed, so
// whatever it leaves out stays on screen as a stale rectangle. Each look
// here takes in the whole window: black around the frame, every frame pixel
// an exact block, and every cell as the game meant it. At the prompt the
// night clock changes every frame while the player types on another row.

// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/game/expected_screens.h"
#include "tests/support/game_texts.h"
#include "tests/support/wait_until.h"
#include "tests/window/scaled_frame.h"
#include "tests/window/window_fixture.h"

namespace window_testing {
namespace {

using game_texts::clock_row;
using game_texts::start_location;
using testing_support::ScreenText;
using testing_support::wait_until;

constexpr int screen_width = 640, screen_height = 480;
constexpr int clock_first_column = 32, clock_last_column = 42;
// Looks at the running clock after the typing; each reads the whole window.
constexpr int looks_at_the_clock = 20;

// The time left on the clock's cells (" mmm:ss.fff") in milliseconds; none
// when they do not read as a time.
std::optional<int> clock_ms(const ScreenText& screen) {
    std::string text;
    for (int column = clock_first_column; column <= clock_last_column; ++column)
        text += static_cast<char>(screen.at(clock_row, column).code);
    static const std::regex time(R"( ([ 0-9]{2}[0-9]):([ 0-9][0-9])\.([0-9]{3}))");
    std::smatch parts;
    if (!std::regex_match(text, parts, time)) return std::nullopt;
    return (std::stoi(parts[1]) * 60 + std::stoi(parts[2])) * 1000 + std::stoi(parts[3]);
}

class PartialPresentation : public WindowTest, public ::testing::WithParamInterface<int> {
protected:
    // What is wrong with the whole window as a turn at the start with this
    // echo; empty when it shows exactly that, with a time on the clock.
    std::string fault(std::string_view echo) {
        last_ = read_shown_frame(display(), window());
        if (!last_.text) return last_.fault;
        if (last_.width != screen_width * GetParam() || last_.height != screen_height * GetParam())
            return "the window is " + std::to_string(last_.width) + "x" +
                   std::to_string(last_.height);
        for (const auto& row : last_.text->cells)
            for (const testing_support::Cell& cell : row)
                if (cell.code == '?') return "a cell that is no glyph";
        std::string differences =
            testing_support::compare_lines(game_testing::turn_screen(start_location, echo),
                                           game_testing::without_clock(*last_.text));
        if (!differences.empty()) return differences;
        if (!clock_ms(*last_.text)) return "no time on the clock";
        return "";
    }

    bool wait_for_turn(std::string_view echo) {
        return wait_until([&] { return fault(echo).empty(); }, screen_deadline, screen_poll);
    }

    ShownFrame last_;
};

TEST_P(PartialPresentation, WholeWindowIsTheFrameWhileTheClockRunsAndThePlayerTypes) {
    ASSERT_NO_FATAL_FAILURE(start({GAME_BINARY, "--scale", std::to_string(GetParam())}));
    ASSERT_TRUE(wait_until(
        [&] {
            return shows_exactly(read_shown_frame(display(), window()),
                                 game_testing::introduction_screen());
        },
        start_deadline, screen_poll))
        << "the introduction never showed";
    tap_key(display(), "space");
    ASSERT_TRUE(wait_for_turn("")) << fault("");

    // Letters typed one by one: each echo is a frame of its own, between
    // frames that change only the clock.
    const struct {
        const char* key;
        const char* echo;
    } letters[] = {{"n", "N"}, {"o", "NO"}, {"r", "NOR"}};
    for (const auto& letter : letters) {
        tap_key(display(), letter.key);
        ASSERT_TRUE(wait_for_turn(letter.echo)) << fault(letter.echo);
    }

    // The clock keeps running and nothing else changes: every look is the
    // whole turn, and the clock is seen to go down.
    int times_seen = 0;
    std::optional<int> previous;
    for (int look = 0; look < looks_at_the_clock; ++look) {
        const std::string wrong = fault("NOR");
        ASSERT_EQ(wrong, "") << "look " << look;
        const int now = *clock_ms(*last_.text);
        if (previous) {
            EXPECT_LE(now, *previous) << "the clock went back: a stale row";
            times_seen += now < *previous;
        }
        previous = now;
    }
    EXPECT_GT(times_seen, 0) << "the clock never moved in the window";
}

INSTANTIATE_TEST_SUITE_P(Scales, PartialPresentation, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& scale) {
                             return "Scale" + std::to_string(scale.param);
                         });

}  // namespace
}  // namespace window_testing

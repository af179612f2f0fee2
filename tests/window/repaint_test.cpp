// The window repaints itself: X keeps no copy of a window's contents, so
// whatever another window leaves on it, a pause or a resize, the game's
// window must show its newest frame again, also on screens that never change
// (the introduction, a page, the end prompt, an open error report). No
// window manager runs here; the covering window is a plain one of the
// test's own client.

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/expected_screens.h"
#include "tests/support/game_texts.h"
#include "tests/window/window_fixture.h"
#include "tests/window/window_manager.h"

namespace window_testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace game_texts;

// A screen counts as settled when it stays the same this long.
constexpr auto settled = 200ms;
constexpr std::uint32_t cover_colour = 0xFF00FFu, opaque_cover = 0xFF000000u | cover_colour;
// The pixel in the middle of the 640x480 window, which the cover hides.
constexpr std::size_t window_middle = 240 * 640 + 320;

class Repaint : public WindowTest {
protected:
    // What the screen shows where the window stands.
    std::vector<std::uint32_t> shown_pixels() {
        int width = 0, height = 0;
        return read_screen_pixels(display(), window(), width, height);
    }

    bool shows_introduction() {
        return shows_exactly(program().shown_frame(), game_testing::introduction_screen());
    }

    // The window's pixels once they have stopped changing: a page has thrown
    // away the keys before it by then, too.
    std::vector<std::uint32_t> settled_pixels() {
        std::vector<std::uint32_t> last = shown_pixels();
        auto same_since = Clock::now();
        wait_until(
            [&] {
                std::vector<std::uint32_t> now = shown_pixels();
                if (now != last) {
                    last = std::move(now);
                    same_since = Clock::now();
                }
                return Clock::now() - same_since >= settled;
            },
            screen_deadline, screen_poll);
        return last;
    }

    // Lays a plain window over the game window's middle (and over the error
    // box, when one is open there), then takes it away: the game's window
    // must be exactly as before. How soon is a figure of the benchmark; here
    // only that the repair comes.
    void check_repaired_after_cover(const std::string& what) {
        SCOPED_TRACE(what);
        const std::vector<std::uint32_t> before = settled_pixels();
        ASSERT_FALSE(before.empty());
        const Window cover = map_cover(display(), window(), cover_colour);
        ASSERT_TRUE(wait_until(
            [&] {
                const auto now = shown_pixels();
                return now.size() == before.size() && now[window_middle] == opaque_cover;
            },
            screen_deadline, screen_poll))
            << "the cover never showed";
        XUnmapWindow(display(), cover);
        XSync(display(), False);
        EXPECT_TRUE(
            wait_until([&] { return shown_pixels() == before; }, screen_deadline, screen_poll))
            << "the window was not whole again " << screen_deadline.count()
            << " ms after the cover went";
        XDestroyWindow(display(), cover);
        XSync(display(), False);
    }
};

TEST_F(Repaint, StillScreensOfTheGameAreWholeAfterAnotherWindowCoveredThem) {
    ASSERT_NO_FATAL_FAILURE(start({GAME_BINARY}));
    ASSERT_TRUE(wait_until([&] { return shows_introduction(); }, start_deadline, screen_poll));
    check_repaired_after_cover("introduction");

    tap_key(display(), "space");
    ASSERT_TRUE(program().wait_for_turn(start_location));
    command("inv");
    ASSERT_TRUE(program().wait_for_line(3, inventory_line));
    check_repaired_after_cover("page");

    tap_key(display(), "space");
    ASSERT_TRUE(program().wait_for_turn(start_location));
    command("quit");
    ASSERT_TRUE(program().wait_for_line(last_row, end_prompt));
    check_repaired_after_cover("end_prompt");
}

TEST_F(Repaint, TheGameWindowUnderAnOpenErrorReportIsWholeAfterAnotherWindowCoveredIt) {
    ASSERT_NO_FATAL_FAILURE(start({CONSOLE_PROBE}));
    ASSERT_TRUE(program().wait_for_line(1, "CONSOLE PROBE", start_deadline));
    tap_key(display(), "F2");  // the probe raises an error: the report opens
    ASSERT_NE(find_window(display(), "Unhandled Error #5", screen_deadline), 0u)
        << "no error report";
    check_repaired_after_cover("error_report");
}

// A resize and a covering window while paused, then the key that ends the
// pause (and is used up by it): paused, the window keeps its picture whole;
// afterwards the introduction, which never changes, shows in full.
TEST_F(Repaint, AfterAPauseAndAResizeTheNewestFrameShows) {
    ASSERT_NO_FATAL_FAILURE(start({GAME_BINARY}));
    const auto introduction_shown = [&] { return shows_introduction(); };
    ASSERT_TRUE(wait_until(introduction_shown, start_deadline, screen_poll));
    tap_key(display(), "Pause");
    resize_window(display(), window(), 800, 600);
    ASSERT_TRUE(wait_until([&] { return window_size(display(), window()) == std::pair(640, 480); },
                           screen_deadline))
        << "the window did not spring back";
    // On a busy machine the window may stand at its size a while before the
    // picture is drawn into it: the picture is awaited, not a quiet moment.
    ASSERT_TRUE(wait_until(introduction_shown, screen_deadline, screen_poll))
        << "paused, the window did not show the introduction at its size";
    check_repaired_after_cover("paused");
    tap_key(display(), "space");
    EXPECT_TRUE(wait_until(introduction_shown, screen_deadline, screen_poll))
        << "the window did not show the introduction after the pause";
    std::this_thread::sleep_for(settled);
    EXPECT_TRUE(introduction_shown()) << "the key that ended the pause reached the game";
}

}  // namespace
}  // namespace window_testing

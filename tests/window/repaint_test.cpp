// The window repaints itself: X keeps no copy of a window's contents, so
// whatever another window leaves on it, a pause or a resize, the game's
// window must show its newest frame again, also on screens that never change
// (the introduction, a page, the end prompt, an open error report). No
// window manager runs here; the covering window is a plain one of the
// test's own client.

// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/expected_screens.h"
#include "tests/window/failure_report.h"
#include "tests/window/scaled_frame.h"
#include "tests/window/window_manager.h"
#include "tests/window/x_session.h"

namespace window_testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto start_deadline = 15s;
constexpr auto screen_deadline = 5s;
// How soon a damaged window must be whole again.
constexpr auto repair_deadline = 100ms;
// A screen counts as settled when it stays the same this long.
constexpr auto settled = 200ms;
constexpr std::uint32_t cover_colour = 0xFF00FFu;

const std::string first_place = "The cold night air embraces you like a mothers hug. You can";
const std::string inventory_line = "An old service revolver from the Great War.";
const std::string end_prompt = "Press any key to continue";

// The screen's bytes where the window stands, as the server holds them: one
// request and a copy, so that the polls for a repair follow each other
// closely even on a busy machine.
struct Pixels {
    std::string bytes;
    int width = 0;
    int height = 0;
    bool operator==(const Pixels&) const = default;
};

class Repaint : public ::testing::Test {
protected:
    Display* display() const { return x_.display(); }

    void start(const char* binary) {
        program_ = std::make_unique<Process>(x_, std::vector<std::string>{binary});
        window_ = find_window(display(), "Untitled", start_deadline);
        ASSERT_NE(window_, 0u) << "no window titled \"Untitled\"\n" << program_->output();
        place_and_focus(display(), window_);
    }

    Pixels pixels() {
        Pixels p;
        XWindowAttributes attributes{};
        Window child = 0;
        int x = 0, y = 0;
        const Window root = DefaultRootWindow(display());
        if (XGetWindowAttributes(display(), window_, &attributes) == 0 ||
            !XTranslateCoordinates(display(), window_, root, 0, 0, &x, &y, &child))
            return p;
        XImage* image = XGetImage(display(), root, x, y, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr) return p;
        p.bytes.assign(image->data,
                       static_cast<std::size_t>(image->bytes_per_line) * attributes.height);
        p.width = attributes.width;
        p.height = attributes.height;
        XDestroyImage(image);
        return p;
    }

    std::optional<testing_support::ScreenText> screen() {
        ShownFrame frame = read_shown_frame(display(), window_);
        return frame.text;
    }

    bool wait_for_line(int row, const std::string& text) {
        const bool shown = wait_until(
            [&] {
                auto now = screen();
                return now && now->line(row) == text;
            },
            screen_deadline);
        EXPECT_TRUE(shown) << "row " << row << " never showed \"" << text << "\"";
        return shown;
    }

    // The turn takes keys once its clock runs: the clock is drawn only after
    // the prompt has thrown away the keys typed before it.
    bool wait_for_turn() {
        const bool ready = wait_until(
            [&] {
                auto now = screen();
                return now && now->line(20) == first_place && now->at(2, 36).code == ':';
            },
            screen_deadline);
        EXPECT_TRUE(ready) << "no turn at the first place";
        return ready;
    }

    // The window's pixels once they have stopped changing: a page has thrown
    // away the keys before it by then, too.
    Pixels settled_pixels() {
        Pixels last = pixels();
        auto same_since = Clock::now();
        wait_until(
            [&] {
                Pixels now = pixels();
                if (now != last) {
                    last = std::move(now);
                    same_since = Clock::now();
                }
                return Clock::now() - same_since >= settled;
            },
            screen_deadline);
        return last;
    }

    // Lays a plain window over the game window's middle (and over the error
    // box, when one is open there), then takes it away: the game's window
    // must be exactly as before within the repair deadline.
    void check_repaired_after_cover(const std::string& what) {
        SCOPED_TRACE(what);
        const Pixels before = settled_pixels();
        ASSERT_FALSE(before.bytes.empty());
        const auto [x, y] = position_on_screen(display(), window_);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = cover_colour;
        Window cover = XCreateWindow(display(), DefaultRootWindow(display()), x + 120, y + 40, 400,
                                     400, 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display(), cover);
        XSync(display(), False);
        ASSERT_TRUE(wait_until(
            [&] {
                int width = 0, height = 0;
                const auto now = read_screen_pixels(display(), window_, width, height);
                return !now.empty() && now[static_cast<std::size_t>(240 * width + 320)] ==
                                           (0xFF000000u | cover_colour);
            },
            screen_deadline))
            << "the cover never showed";
        XUnmapWindow(display(), cover);
        XSync(display(), False);
        const auto uncovered = Clock::now();
        bool repaired = false;
        for (auto read_at = uncovered; !repaired && read_at - uncovered <= repair_deadline;
             read_at = Clock::now())
            repaired = pixels() == before;
        if (!repaired) {
            int width = 0, height = 0;
            const auto after = read_screen_pixels(display(), window_, width, height);
            save_screenshot(after, width, height,
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                std::string("_") + what);
            // Late or never: the difference tells a slow repaint from a missing one.
            const bool later = wait_until([&] { return pixels() == before; }, screen_deadline);
            ADD_FAILURE() << "the window was not whole again " << repair_deadline.count()
                          << " ms after the cover went; "
                          << (later ? "it was whole " : "it was still not whole ")
                          << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() -
                                                                                   uncovered)
                                 .count()
                          << " ms after";
        }
        XDestroyWindow(display(), cover);
        XSync(display(), False);
    }

    void command(const std::string& line) {
        type_text(display(), line);
        tap_key(display(), "Return");
    }

    void TearDown() override {
        if (HasFailure()) report_failure(display(), window_, program_.get(), "program");
    }

    XServer x_;
    std::unique_ptr<Process> program_;
    Window window_ = 0;
};

TEST_F(Repaint, StillScreensOfTheGameAreWholeAfterAnotherWindowCoveredThem) {
    ASSERT_NO_FATAL_FAILURE(start(GAME_BINARY));
    ASSERT_TRUE(wait_until(
        [&] {
            return shows_exactly(read_shown_frame(display(), window_),
                                 game_testing::introduction_screen());
        },
        start_deadline));
    check_repaired_after_cover("introduction");

    tap_key(display(), "space");
    ASSERT_TRUE(wait_for_turn());
    command("inv");
    ASSERT_TRUE(wait_for_line(3, inventory_line));
    check_repaired_after_cover("page");

    tap_key(display(), "space");
    ASSERT_TRUE(wait_for_turn());
    command("quit");
    ASSERT_TRUE(wait_for_line(30, end_prompt));
    check_repaired_after_cover("end_prompt");
}

TEST_F(Repaint, TheGameWindowUnderAnOpenErrorReportIsWholeAfterAnotherWindowCoveredIt) {
    ASSERT_NO_FATAL_FAILURE(start(CONSOLE_PROBE));
    ASSERT_TRUE(wait_for_line(1, "CONSOLE PROBE"));
    tap_key(display(), "F2");  // the probe raises an error: the report opens
    ASSERT_NE(find_window(display(), "Unhandled Error #5", screen_deadline), 0u)
        << "no error report";
    check_repaired_after_cover("error_report");
}

// A resize and a covering window while paused, then the key that ends the
// pause (and is used up by it): paused, the window keeps its picture whole;
// afterwards the introduction, which never changes, shows in full.
TEST_F(Repaint, AfterAPauseAndAResizeTheNewestFrameShows) {
    ASSERT_NO_FATAL_FAILURE(start(GAME_BINARY));
    auto introduction_shown = [&] {
        return shows_exactly(read_shown_frame(display(), window_),
                             game_testing::introduction_screen());
    };
    ASSERT_TRUE(wait_until(introduction_shown, start_deadline));
    tap_key(display(), "Pause");
    resize_window(display(), window_, 800, 600);
    ASSERT_TRUE(wait_until([&] { return window_size(display(), window_) == std::pair(640, 480); },
                           screen_deadline))
        << "the window did not spring back";
    // On a busy machine the window may stand at its size a while before the
    // picture is drawn into it: the picture is awaited, not a quiet moment.
    ASSERT_TRUE(wait_until(introduction_shown, screen_deadline))
        << "paused, the window did not show the introduction at its size";
    check_repaired_after_cover("paused");
    tap_key(display(), "space");
    EXPECT_TRUE(wait_until(introduction_shown, screen_deadline))
        << "the window did not show the introduction after the pause";
    std::this_thread::sleep_for(settled);
    EXPECT_TRUE(introduction_shown()) << "the key that ended the pause reached the game";
}

}  // namespace
}  // namespace window_testing

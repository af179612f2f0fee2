// The game on desktops that players use: real window managers in the test's
// X server (i3 tiles, openbox stacks), full screen, maximised and scaled
// windows. Every check reads the frame back from the window's own pixels,
// as exact blocks where the frame is scaled.

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/expected_screens.h"
#include "tests/window/window_fixture.h"
#include "tests/window/window_manager.h"

namespace window_testing {
namespace {

constexpr auto change_deadline = 5s;
// The introduction waits for a key; the game's budget there is 2 % of a core.
constexpr auto idle_measurement = 3s;
constexpr double idle_budget = 0.02;

// The process's processor time so far (user and system), in seconds.
double processor_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // After the command's name in parentheses: state, then fields 4 to 13,
    // then utime and stime in clock ticks.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int field = 3; field <= 13; ++field) fields >> skip;
    long user = 0, system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class Desktop : public WindowTest {
protected:
    using WindowTest::WindowTest;

    void start_manager(WindowManagerKind kind) {
        manager_ = std::make_unique<WindowManager>(x_, kind);
    }

    // Runs the game and waits for its introduction in a focused window,
    // which the window manager places when one runs.
    void start_game(std::vector<std::string> options = {}) {
        options.insert(options.begin(), GAME_BINARY);
        ASSERT_NO_FATAL_FAILURE(start(
            options, manager_ ? WindowPlacement::by_window_manager : WindowPlacement::by_test));
        ASSERT_TRUE(shows_introduction(start_deadline));
    }

    // The window shows the introduction exactly (as blocks where scaled)
    // by the deadline.
    bool shows_introduction(std::chrono::milliseconds deadline = change_deadline) {
        const bool shown = wait_until(
            [&] {
                last_ = program().shown_frame();
                return shows_exactly(last_, game_testing::introduction_screen());
            },
            deadline);
        EXPECT_TRUE(shown) << "the introduction never showed exactly in the " << last_.width << "x"
                           << last_.height << " window: " << last_.fault;
        return shown;
    }

    bool has_size(int width, int height) {
        return wait_until(
            [&] { return window_size(display(), window()) == std::pair(width, height); },
            change_deadline);
    }

    void alt_enter() {
        key_down(display(), "Alt_L");
        tap_key(display(), "Return");
        key_up(display(), "Alt_L");
    }

    // Percent of one core over a few seconds of waiting at the introduction.
    double idle_share() {
        const double before = processor_seconds(process().pid());
        std::this_thread::sleep_for(idle_measurement);
        const double spent = processor_seconds(process().pid()) - before;
        return spent / std::chrono::duration<double>(idle_measurement).count();
    }

    std::unique_ptr<WindowManager> manager_;
    ShownFrame last_;
};

class UnderWindowManager : public Desktop,
                           public ::testing::WithParamInterface<WindowManagerKind> {};

// i3 gives the window its tile and refuses 640x480; openbox grants it. Either
// way the introduction shows exactly, and the game idles while it waits.
TEST_P(UnderWindowManager, IntroductionShowsExactlyAndTheGameIdles) {
    ASSERT_NO_FATAL_FAILURE(start_manager(GetParam()));
    ASSERT_NO_FATAL_FAILURE(start_game());
    auto size = window_size(display(), window());
    ASSERT_TRUE(size);
    if (GetParam() == WindowManagerKind::i3)
        EXPECT_GT(size->first * size->second, 640 * 480) << "i3 did not tile the window";
    else
        EXPECT_EQ(size, std::pair(640, 480));
    EXPECT_LE(idle_share(), idle_budget);
    EXPECT_TRUE(shows_introduction());
}

INSTANTIATE_TEST_SUITE_P(Managers, UnderWindowManager,
                         ::testing::Values(WindowManagerKind::i3, WindowManagerKind::openbox),
                         [](const auto& param_info) {
                             return std::string(name_of(param_info.param));
                         });

// Alt+Enter asks i3 for full screen: the whole 1280x1024 screen, the frame
// at twice its size; again, and the window is back in its tile. Neither
// press reaches the game, which would leave the introduction.
TEST_F(Desktop, AltEnterTogglesFullScreenUnderI3) {
    ASSERT_NO_FATAL_FAILURE(start_manager(WindowManagerKind::i3));
    ASSERT_NO_FATAL_FAILURE(start_game());
    const auto tile = window_size(display(), window());
    ASSERT_TRUE(tile);

    alt_enter();
    ASSERT_TRUE(has_size(1280, 1024)) << "no full screen";
    ASSERT_TRUE(shows_introduction());
    EXPECT_EQ(expected_placement(1280, 1024).scale, 2);

    alt_enter();
    ASSERT_TRUE(has_size(tile->first, tile->second)) << "full screen did not end";
    EXPECT_TRUE(shows_introduction());
    EXPECT_EQ(process().wait_exit(0ms), std::nullopt);
}

// Maximised by openbox the window is larger than twice the frame's size and
// stays so: the frame is drawn at twice its size, centred. Restored, the
// window is 640x480 again.
TEST_F(Desktop, MaximisedAndRestoredUnderOpenbox) {
    ASSERT_NO_FATAL_FAILURE(start_manager(WindowManagerKind::openbox));
    ASSERT_NO_FATAL_FAILURE(start_game());

    request_state(display(), window(), true, "_NET_WM_STATE_MAXIMIZED_VERT",
                  "_NET_WM_STATE_MAXIMIZED_HORZ");
    ASSERT_TRUE(wait_until(
        [&] {
            auto size = window_size(display(), window());
            return size && size->first == 1280 && size->second >= 960;
        },
        change_deadline))
        << "not maximised";
    ASSERT_TRUE(shows_introduction());
    EXPECT_EQ(expected_placement(last_.width, last_.height).scale, 2);
    // It stays maximised: the game does not pull it back to 640x480.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(has_state(display(), window(), "_NET_WM_STATE_MAXIMIZED_VERT"));
    EXPECT_EQ(window_size(display(), window())->first, 1280);

    request_state(display(), window(), false, "_NET_WM_STATE_MAXIMIZED_VERT",
                  "_NET_WM_STATE_MAXIMIZED_HORZ");
    ASSERT_TRUE(has_size(640, 480)) << "not restored";
    EXPECT_TRUE(shows_introduction());
}

// A screen large enough for every scale asked for.
class LargeScreen : public Desktop {
protected:
    LargeScreen() : Desktop("3840x2160x24") {}
};

// --scale N opens the window at N times the frame, each pixel an exact NxN
// block; auto takes the largest that fits in 80 % of the screen (3072x1728
// here: 3 times).
TEST_F(LargeScreen, ScaledWindows) {
    struct Case {
        std::vector<std::string> options;
        int width, height;
    };
    const Case cases[] = {
        {{"--scale", "2"}, 1280, 960},
        {{"--scale=3"}, 1920, 1440},
        {{"--scale", "auto"}, 1920, 1440},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        ASSERT_NO_FATAL_FAILURE(start_game(c.options));
        EXPECT_EQ(window_size(display(), window()), std::pair(c.width, c.height));
        // A window dragged to another size springs back to the scaled size.
        resize_window(display(), window(), 700, 500);
        EXPECT_TRUE(has_size(c.width, c.height)) << "the window did not spring back";
        EXPECT_TRUE(shows_introduction());
    }
}

}  // namespace
}  // namespace window_testing

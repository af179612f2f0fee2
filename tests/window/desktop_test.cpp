// The game on desktops that players use: real window managers in the test's
// X server (i3 tiles, openbox stacks), full screen, maximised and scaled
// windows. Every check reads the frame back from the window's own pixels,
// as exact blocks where the frame is scaled.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/expected_screens.h"
#include "tests/support/game_texts.h"
#include "tests/window/png_file.h"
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

// A window property as raw bytes (8-bit) or as the longs Xlib gives for
// 32-bit ones; empty when the window has none.
template <typename Item>
std::vector<Item> property(Display* display, Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<Item> items;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1L << 24, False,
                           AnyPropertyType, &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 8 * static_cast<int>(sizeof(Item) == 1 ? 1 : 4))
        items.assign(reinterpret_cast<Item*>(data), reinterpret_cast<Item*>(data) + count);
    if (data != nullptr) XFree(data);
    return items;
}

// The desktop entry's value for a key, or empty.
std::string desktop_entry_value(const std::string& key) {
    std::ifstream entry(APP_DIR "/one-shot-before-dawn.desktop");
    for (std::string line; std::getline(entry, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

// Task bars and Alt+Tab know the window by its class, which the desktop
// entry names, its icon (the installed icons' pixels at each of their
// sizes) and its process; the title stays "Untitled".
TEST_F(Desktop, TheWindowIsKnownByItsClassIconAndProcess) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    const std::vector<char> names = property<char>(display(), window(), "WM_CLASS");
    const std::string instance(names.data(), ::strnlen(names.data(), names.size()));
    ASSERT_GT(names.size(), instance.size());
    const std::string class_name(names.data() + instance.size() + 1);
    EXPECT_EQ(instance, "one-shot-before-dawn");
    EXPECT_EQ(class_name, "OneShotBeforeDawn");
    EXPECT_EQ(desktop_entry_value("StartupWMClass"), class_name);
    EXPECT_EQ(window_title(display(), window()), "Untitled");

    EXPECT_EQ(property<long>(display(), window(), "_NET_WM_PID"),
              std::vector<long>{process().pid()});

    // The icon property: width, height and that many 0xAARRGGBB pixels, for
    // each size in turn.
    const std::vector<long> icon = property<long>(display(), window(), "_NET_WM_ICON");
    std::vector<int> sizes;
    for (std::size_t at = 0; at + 2 <= icon.size();) {
        const long width = icon[at], height = icon[at + 1];
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        ASSERT_EQ(width, height);
        ASSERT_LE(at + 2 + static_cast<std::size_t>(width * height), icon.size());
        const std::string size = std::to_string(width);
        const std::optional<PngImage> png =
            read_png(APP_DIR "/icons/" + size + "x" + size + ".png");
        ASSERT_TRUE(png) << "no installed icon of that size";
        ASSERT_EQ(png->width, width);
        int wrong = 0;
        for (std::size_t i = 0; i < png->pixels.size(); ++i)
            wrong += static_cast<std::uint32_t>(icon[at + 2 + i]) != png->pixels[i];
        EXPECT_EQ(wrong, 0) << "pixels unlike the installed icon's";
        sizes.push_back(static_cast<int>(width));
        at += 2 + static_cast<std::size_t>(width * height);
    }
    EXPECT_EQ(sizes, (std::vector<int>{48, 128, 256}));
}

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
// block; auto takes the largest that fits the screen, where no manager
// decorates the window (4 times here).
TEST_F(LargeScreen, ScaledWindows) {
    struct Case {
        std::vector<std::string> options;
        int width, height;
    };
    const Case cases[] = {
        {{"--scale", "2"}, 1280, 960},
        {{"--scale=3"}, 1920, 1440},
        {{"--scale", "auto"}, 2560, 1920},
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

// The most common monitor under openbox, which reports its work area: the
// window at twice the frame's size fits with its title bar, so auto takes
// it, and a scale that does not fit opens at that one, with a line on the
// standard error stream that says so.
class CommonMonitor : public Desktop {
protected:
    CommonMonitor() : Desktop("1920x1080x24") {}
};

TEST_F(CommonMonitor, ScaleFitsTheWorkAreaUnderOpenbox) {
    ASSERT_NO_FATAL_FAILURE(start_manager(WindowManagerKind::openbox));
    struct Case {
        std::vector<std::string> options;
        const char* complaint;  // the one line on the standard error stream, if any
    };
    const Case cases[] = {
        {{"--scale", "auto"}, nullptr},
        {{"--scale", "3"}, "scale 3 does not fit the screen; the window opens at scale 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        ASSERT_NO_FATAL_FAILURE(start_game(c.options));
        EXPECT_TRUE(has_size(1280, 960));
        EXPECT_TRUE(shows_introduction());
        const std::string output = process().output();
        if (c.complaint == nullptr) {
            EXPECT_EQ(output, "");
        } else {
            EXPECT_EQ(output, std::string(GAME_BINARY) + ": " + c.complaint + "\n");
        }
    }
}

// A plain top-level window, which a tiling manager lays beside the game's.
Window open_neighbour(Display* display) {
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 200, 0, 0, 0);
    XMapWindow(display, window);
    XFlush(display);
    return window;
}

// What is wrong with the window's pixels as a frame scaled down into a client
// area narrower or lower than it (see testing_support::scaled_down_fault);
// the clock's row, which keeps changing, left out when `clock_shown` is set.
std::string scaled_down_fault(Display* display, Window window, const std::vector<std::string>& rows,
                              bool clock_shown = false) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = read_screen_pixels(display, window, width, height);
    if (pixels.empty()) return "the window could not be read";
    return testing_support::scaled_down_fault(pixels, width, height, rows,
                                              clock_shown ? game_texts::clock_row : 0);
}

// i3 tiles the game's window beside two others: a third of the screen wide,
// narrower than the frame, it shows the whole frame scaled down and centred,
// the introduction's every cell in its place, and then a turn, whose typed
// letters reach it as changed rows while the clock runs; alone again, the
// frame is exact blocks.
TEST_F(Desktop, ATileNarrowerThanTheFrameShowsItWholeScaledDown) {
    ASSERT_NO_FATAL_FAILURE(start_manager(WindowManagerKind::i3));
    ASSERT_NO_FATAL_FAILURE(start_game());

    const Window first = open_neighbour(display());
    const Window second = open_neighbour(display());
    // A third of the screen's width, once i3 has laid out all three.
    ASSERT_TRUE(wait_until(
        [&] {
            const auto size = window_size(display(), window());
            return size && size->first <= 1280 / 3;
        },
        change_deadline))
        << "i3 did not tile the game's window beside two others";
    std::string fault;
    const auto shows_scaled_down = [&](const std::vector<std::string>& rows, bool clock_shown) {
        return wait_until(
            [&] {
                fault = scaled_down_fault(display(), window(), rows, clock_shown);
                return fault.empty();
            },
            change_deadline);
    };
    EXPECT_TRUE(shows_scaled_down(game_testing::introduction_screen(), false)) << fault;

    ASSERT_TRUE(take_focus(display(), window()));
    tap_key(display(), "space");
    EXPECT_TRUE(shows_scaled_down(game_testing::turn_screen(game_texts::start_location), true))
        << fault;
    type_text(display(), "nor");
    EXPECT_TRUE(
        shows_scaled_down(game_testing::turn_screen(game_texts::start_location, "NOR"), true))
        << fault;

    XDestroyWindow(display(), first);
    XDestroyWindow(display(), second);
    XFlush(display());
    EXPECT_TRUE(wait_until(
        [&] {
            last_ = program().shown_frame();
            return last_.text &&
                   last_.text->line(game_texts::prompt_row(game_texts::start_location)) == "> NOR";
        },
        change_deadline))
        << "the turn is not exact blocks in the whole tile again: " << last_.fault;
}

}  // namespace
}  // namespace window_testing

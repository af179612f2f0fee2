// The arithmetic of the window: where the frame stands in the client area
// the window manager grants, the scale that fits the desktop, and the command
// line the game reads before it opens a display.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command_line.h"
#include "console/frame_placement.h"

namespace {

using console::CommandLine;
using console::FramePlacement;

// One row of the placement table: a client area in pixels and the scale and top-left offset that
// place_frame should return for a 640x480 frame.
struct PlacementCase {
    int client_width, client_height;
    FramePlacement expected;
};

// At a whole scale of 1 or more the frame is exact blocks; where not even
// its own size fits it is scaled down whole, its shape kept (scale 0).
TEST(FramePlacement, LargestWholeScaleCentredOrTheWholeFrameScaledDown) {
    const PlacementCase cases[] = {
        {640, 480, {1, 0, 0, 640, 480}},
        {1276, 984, {1, 318, 252, 640, 480}},  // an i3 tile: not quite twice as wide
        {1280, 1005, {2, 0, 22, 1280, 960}},   // maximised by openbox
        {1280, 1024, {2, 0, 32, 1280, 960}},   // full screen
        {1920, 1440, {3, 0, 0, 1920, 1440}},
        {3840, 2160, {4, 640, 120, 2560, 1920}},  // limited by the height
        {476, 1040, {0, 0, 341, 476, 357}},       // an i3 tile beside three others
        {639, 480, {0, 0, 0, 639, 479}},          // a pixel narrower than the frame
        {800, 479, {0, 81, 0, 638, 479}},         // a pixel lower: limited by the height
        {320, 240, {0, 0, 0, 320, 240}},          // half the frame exactly
        {1, 1, {0, 0, 0, 1, 0}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.client_width) + "x" + std::to_string(c.client_height));
        const FramePlacement at = console::place_frame(640, 480, c.client_width, c.client_height);
        EXPECT_EQ(at.scale, c.expected.scale);
        EXPECT_EQ(at.x, c.expected.x);
        EXPECT_EQ(at.y, c.expected.y);
        EXPECT_EQ(at.width, c.expected.width);
        EXPECT_EQ(at.height, c.expected.height);
    }
}

// The largest scale whose window fits: the work area less the decorations
// (as the manager reports them, or guessed) where the manager reports one, the screen less a margin
// where it does not, the whole screen where nothing decorates the window.
TEST(FramePlacement, FittingScaleFitsTheRoomTheDesktopLeaves) {
    struct Case {
        const char* what;
        console::WindowRoom room;
        int scale;
    };
    const Case cases[] = {
        {"bare server, the most common monitor", {1920, 1080}, 2},
        {"bare server, exactly twice the frame", {1280, 960}, 2},
        {"bare server, a pixel short", {1279, 960}, 1},
        {"bare server, 4K", {3840, 2160}, 4},
        {"bare server, smaller than the frame", {600, 400}, 1},
        {"bare server, huge", {30000, 30000}, 8},
        {"openbox, no panel", {1920, 1080, true, 1920, 1080}, 2},
        {"a desktop with a top bar", {1920, 1080, true, 1920, 1053}, 2},
        {"a work area too low for the title bar", {1920, 1080, true, 1920, 991}, 1},
        {"a work area just high enough", {1920, 1080, true, 1920, 992}, 2},
        {"a work area too narrow for the borders", {1280, 1024, true, 1287, 1024}, 1},
        {"decorations as the manager reports them", {1920, 1080, true, 1920, 991, 2, 31}, 2},
        {"reported decorations too high", {1920, 1080, true, 1920, 1080, 0, 121}, 1},
        {"no decorations reported", {1920, 1080, true, 1920, 992, 0, 0}, 2},
        {"2560x1440 with a panel", {2560, 1440, true, 2560, 1412}, 2},
        {"4K with a panel", {3840, 2160, true, 3840, 2132}, 4},
        {"a manager without a work area (i3)", {1920, 1080, true}, 2},
        {"i3, just too low", {1920, 1039, true}, 1},
        {"i3, 1280x1024", {1280, 1024, true}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(console::fitting_scale(640, 480, c.room), c.scale) << c.what;
}

// Takes the list by value because the parser gets writable char pointers into these strings. The
// program's name goes in before any pointer is taken, since inserting moves the strings and would
// leave earlier pointers stale.
CommandLine parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "one-shot-before-dawn");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    return console::parse_command_line(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, TheGamesOptionsAndFreeglutsOwn) {
    using Action = CommandLine::Action;
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        int scale;
        bool auto_scale;
        std::vector<std::string> window_arguments;  // after the program's name
        bool terminal = false;
    };
    const Case cases[] = {
        {{}, Action::run, 1, false, {}},
        {{"--scale", "2"}, Action::run, 2, false, {}},
        {{"--scale=8"}, Action::run, 8, false, {}},
        {{"--scale", "auto"}, Action::run, 1, true, {}},
        {{"--terminal"}, Action::run, 1, false, {}, true},
        {{"--terminal", "--help"}, Action::help, 1, false, {}},
        {{"-display", ":3", "--scale", "3", "-geometry", "+10+10", "-sync"},
         Action::run,
         3,
         false,
         {"-display", ":3", "-geometry", "+10+10", "-sync"}},
        {{"--help", "--bogus"}, Action::help, 1, false, {}},
        {{"-h"}, Action::help, 1, false, {}},
        {{"--version"}, Action::version, 1, false, {}},
        {{"-V", "--scale", "0"}, Action::version, 1, false, {}},
        {{"--terminal", "--scale", "2", "--help"}, Action::help, 1, false, {}},
        {{"--scale", "0"}, Action::usage_error, 1, false, {}},
        {{"--scale", "9"}, Action::usage_error, 1, false, {}},
        {{"--scale", "2x"}, Action::usage_error, 1, false, {}},
        {{"--scale"}, Action::usage_error, 1, false, {}},
        {{"-display"}, Action::usage_error, 1, false, {}},
        {{"--fullscreen"}, Action::usage_error, 1, false, {}},
        {{"north"}, Action::usage_error, 1, false, {}},
        {{"-v"}, Action::usage_error, 1, false, {}},
        {{"--terminal", "--scale", "2"}, Action::usage_error, 1, false, {}},
        {{"-geometry", "+0+0", "--terminal"}, Action::usage_error, 1, false, {}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += argument + " ";
        SCOPED_TRACE(shown);
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::usage_error) {
            EXPECT_FALSE(line.error.empty());
            EXPECT_EQ(line.error.find('\n'), std::string::npos) << "a complaint is one line";
            continue;
        }
        if (c.action != Action::run) continue;
        EXPECT_EQ(line.scale, c.scale);
        EXPECT_EQ(line.auto_scale, c.auto_scale);
        EXPECT_EQ(line.terminal, c.terminal);
        std::vector<std::string> expected{"one-shot-before-dawn"};
        expected.insert(expected.end(), c.window_arguments.begin(), c.window_arguments.end());
        EXPECT_EQ(line.window_arguments, expected);
    }
}

// A terminal has no window: each window option with --terminal is refused,
// named in the complaint, wherever it stands.
TEST(CommandLine, TheTerminalRefusesTheWindowsOptions) {
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--terminal", "--scale", "auto"}, "--scale is for the window, and --terminal opens none"},
        {{"--scale=2", "--terminal"}, "--scale is for the window, and --terminal opens none"},
        {{"--terminal", "-display", ":1"}, "-display is for the window, and --terminal opens none"},
        {{"-iconic", "--terminal", "-sync"},
         "-iconic is for the window, and --terminal opens none"},
        {{"--terminal", "--scale", "9"}, "bad scale '9': give 1 to 8 or auto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, CommandLine::Action::usage_error);
        EXPECT_EQ(line.error, c.error);
    }
}

}  // namespace

// The console in a real X server: its window, its presentation and real key
// events through XTEST (the ways the program ends are in fault_test.cpp).
// The program on the console is console_probe, which writes back every key
// that reaches the queue.

// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/screen_reader.h"
#include "tests/window/window_fixture.h"

namespace window_testing {
namespace {

using testing_support::ScreenText;

constexpr int screen_width = 640, screen_height = 480;
constexpr int events_first_row = 6, events_last_row = 15;
constexpr int characters_first_row = 18, characters_last_row = 27;
constexpr int prompt_row = 30;

// The probe's tokens, "97*3" expanded to three "97".
std::vector<std::string> expand_tokens(const ScreenText& screen, int first_row, int last_row) {
    std::vector<std::string> entries;
    for (int row = first_row; row <= last_row; ++row) {
        std::istringstream tokens(screen.line(row));
        for (std::string token; tokens >> token;) {
            std::size_t star = token.find('*');
            int count = star == std::string::npos ? 1 : std::stoi(token.substr(star + 1));
            entries.insert(entries.end(), static_cast<std::size_t>(count), token.substr(0, star));
        }
    }
    return entries;
}

std::vector<std::int32_t> as_codes(const std::vector<std::string>& entries) {
    std::vector<std::int32_t> codes;
    for (const std::string& entry : entries) codes.push_back(std::stoi(entry));
    return codes;
}

class ConsoleWindow : public WindowTest {
protected:
    // Runs the probe and waits until its screen shows in a focused window.
    void start_probe() {
        ASSERT_NO_FATAL_FAILURE(start({CONSOLE_PROBE}));
        ASSERT_TRUE(program().wait_for_line(1, "CONSOLE PROBE", start_deadline))
            << "the probe's screen did not show";
    }

    std::optional<ScreenText> screen() { return program().screen(); }
    std::string screen_line(int row) { return program().line(row); }

    std::vector<std::int32_t> events() {
        auto text = screen();
        return text ? as_codes(expand_tokens(*text, events_first_row, events_last_row))
                    : std::vector<std::int32_t>{};
    }

    std::vector<std::string> characters() {
        auto text = screen();
        return text ? expand_tokens(*text, characters_first_row, characters_last_row)
                    : std::vector<std::string>{};
    }

    // True when the window's pixels did not change at all for `still`.
    bool frozen_for(std::chrono::milliseconds still) {
        int width = 0, height = 0;
        auto first = read_pixels(display(), window(), width, height);
        return !wait_until(
            [&] {
                int w = 0, h = 0;
                return read_pixels(display(), window(), w, h) != first;
            },
            still, screen_poll);
    }

    // Waits until the screen shows what `shown` looks for in the probe's
    // screen.
    bool wait_for(const std::function<bool()>& shown) {
        return wait_until(shown, screen_deadline, screen_poll);
    }

    void wait_for_event_count(std::size_t count) {
        EXPECT_TRUE(wait_for([&] { return events().size() >= count; }))
            << "waited for " << count << " key events";
    }

    void check_pause(const std::function<void()>& pause,
                     const std::vector<std::int32_t>& expected_events);
};

TEST_F(ConsoleWindow, OpensUntitledAndSnapsToTheScreen) {
    ASSERT_NO_FATAL_FAILURE(start_probe());
    EXPECT_EQ(window_title(display(), window()), "Untitled");
    EXPECT_EQ(window_size(display(), window()), std::pair(screen_width, screen_height));

    auto text = screen();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->line(1), "CONSOLE PROBE");
    EXPECT_EQ(text->line(2), "Every key that reaches the queue is written below.");
    EXPECT_EQ(text->line(5), "EVENTS");
    EXPECT_EQ(text->line(17), "CHARACTERS");
    EXPECT_EQ(text->line(29), "Escape ends the probe");
    EXPECT_EQ(text->line(prompt_row), "");
    // Drawn one to one in the probe's colours: light grey on black.
    EXPECT_EQ(text->at(1, 1).code, 'C');
    EXPECT_EQ(text->at(1, 1).foreground, 7);
    EXPECT_EQ(text->at(1, 1).background, 0);
}

TEST_F(ConsoleWindow, ResizedWindowSpringsBack) {
    ASSERT_NO_FATAL_FAILURE(start_probe());
    const std::pair<int, int> sizes[] = {{800, 600}, {320, 200}, {1024, 552}};
    for (auto [width, height] : sizes) {
        resize_window(display(), window(), width, height);
        EXPECT_TRUE(wait_for([&] {
            return window_size(display(), window()) == std::pair(screen_width, screen_height) &&
                   screen_line(1) == "CONSOLE PROBE";
        })) << "after a resize to "
            << width << "x" << height;
    }
}

enum class Stroke { down, up };
struct KeyStep {
    Stroke stroke;
    const char* keysym;
};
struct KeyCase {
    const char* name;
    std::vector<KeyStep> steps;  // each step queues exactly one event
    std::vector<std::int32_t> events;
    std::vector<std::string> characters;
};

// Every key is held until its press has reached the queue, as a person's
// would be; the Ctrl combinations tell the keys apart by what is held down.
TEST_F(ConsoleWindow, KeysReachTheQueue) {
    using enum Stroke;
    const KeyCase cases[] = {
        {"letter", {{down, "a"}, {up, "a"}}, {97, -97}, {"97"}},
        {"Shift letter",
         {{down, "Shift_L"}, {down, "a"}, {up, "a"}, {up, "Shift_L"}},
         {100304, 65, -65, -100304},
         {"65"}},
        {"Shift let go first",
         {{down, "Shift_L"}, {down, "a"}, {up, "Shift_L"}, {up, "a"}},
         {100304, 65, -100304, -65},
         {"65"}},
        {"Ctrl letter",
         {{down, "Control_L"}, {down, "a"}, {up, "a"}, {up, "Control_L"}},
         {100306, 97, -97, -100306},
         {"1"}},
        {"Alt letter",
         {{down, "Alt_L"}, {down, "a"}, {up, "a"}, {up, "Alt_L"}},
         {100308, 97, -97, -100308},
         {"0,30"}},
        {"Ctrl+H",
         {{down, "Control_L"}, {down, "h"}, {up, "h"}, {up, "Control_L"}},
         {100306, 104, -104, -100306},
         {"8"}},
        {"Ctrl+Backspace",
         {{down, "Control_L"}, {down, "BackSpace"}, {up, "BackSpace"}, {up, "Control_L"}},
         {100306, 21248, -21248, -100306},
         {}},
        {"Ctrl let go before Backspace",
         {{down, "Control_L"}, {down, "BackSpace"}, {up, "Control_L"}, {up, "BackSpace"}},
         {100306, 21248, -100306, -21248},
         {}},
        {"Ctrl+Return",
         {{down, "Control_L"}, {down, "Return"}, {up, "Return"}, {up, "Control_L"}},
         {100306, 13, -13, -100306},
         {"10"}},
        {"Ctrl+M",
         {{down, "Control_L"}, {down, "m"}, {up, "m"}, {up, "Control_L"}},
         {100306, 109, -109, -100306},
         {"13"}},
        {"Ctrl+Tab",
         {{down, "Control_L"}, {down, "Tab"}, {up, "Tab"}, {up, "Control_L"}},
         {100306, 9, -9, -100306},
         {"0,148"}},
        {"Return", {{down, "Return"}, {up, "Return"}}, {13, -13}, {"13"}},
        {"Backspace", {{down, "BackSpace"}, {up, "BackSpace"}}, {8, -8}, {"8"}},
        {"F1", {{down, "F1"}, {up, "F1"}}, {15104, -15104}, {"0,59"}},
        {"F12", {{down, "F12"}, {up, "F12"}}, {34304, -34304}, {}},
        {"Up", {{down, "Up"}, {up, "Up"}}, {18432, -18432}, {"0,72"}},
        {"Page Down", {{down, "Next"}, {up, "Next"}}, {20736, -20736}, {}},
        {"Delete", {{down, "Delete"}, {up, "Delete"}}, {21248, -21248}, {}},
        {"keypad Delete", {{down, "KP_Delete"}, {up, "KP_Delete"}}, {21248, -21248}, {}},
    };
    ASSERT_NO_FATAL_FAILURE(start_probe());
    // A key is held until its press shows, which on a busy machine can take
    // longer than the server waits before it repeats a held key (660 ms);
    // each case expects one press. HeldKeyRepeatsWithOneReleaseAtTheEnd
    // tests the repeats. The server is this test's own.
    XAutoRepeatOff(display());
    XSync(display(), False);
    std::size_t seen_events = 0, seen_characters = 0;
    for (const KeyCase& key_case : cases) {
        SCOPED_TRACE(key_case.name);
        for (const KeyStep& step : key_case.steps) {
            if (step.stroke == down)
                key_down(display(), step.keysym);
            else
                key_up(display(), step.keysym);
            wait_for_event_count(++seen_events);
        }
        const std::size_t case_first = seen_events - key_case.steps.size();
        auto all_events = events();
        ASSERT_EQ(all_events.size(), seen_events);
        EXPECT_EQ(std::vector(all_events.begin() + static_cast<long>(case_first), all_events.end()),
                  key_case.events);

        // A character entry may show a frame after its event. Cases without
        // stated entries only move the count on.
        const std::vector<std::string>& expected = key_case.characters;
        auto new_characters = [&] {
            auto all = characters();
            return std::vector(
                all.begin() + static_cast<long>(std::min(seen_characters, all.size())), all.end());
        };
        if (!expected.empty()) {
            EXPECT_TRUE(wait_for([&] { return new_characters() == expected; }))
                << "character entries: " << ::testing::PrintToString(new_characters());
        }
        auto all_characters = characters();
        seen_characters = all_characters.size();
    }
}

// freeglut never reports the lock keys; the keyboard's own toggles reach the
// queue, switched on as a press and off as a release.
TEST_F(ConsoleWindow, LockKeysReachTheQueueAsTheyToggle) {
    ASSERT_NO_FATAL_FAILURE(start_probe());
    tap_key(display(), "Caps_Lock");
    wait_for_event_count(1);
    tap_key(display(), "Caps_Lock");
    wait_for_event_count(2);
    EXPECT_EQ(events(), (std::vector<std::int32_t>{100301, -100301}));
    EXPECT_EQ(characters(), std::vector<std::string>{});
}

TEST_F(ConsoleWindow, HeldKeyRepeatsWithOneReleaseAtTheEnd) {
    ASSERT_NO_FATAL_FAILURE(start_probe());
    key_down(display(), "a");
    EXPECT_TRUE(wait_for([&] { return events().size() >= 3; })) << "the held key did not repeat";
    key_up(display(), "a");
    ASSERT_TRUE(wait_for([&] {
        auto codes = events();
        return !codes.empty() && codes.back() == -97;
    }));
    auto codes = events();
    std::vector<std::int32_t> expected(codes.size() - 1, 97);
    expected.push_back(-97);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(characters(), std::vector<std::string>(codes.size() - 1, "97"))
        << "one character entry per repeated press";
}

// Switching away with a modifier held sends its key-up to another window;
// the console must not go on thinking it held (Alt+Enter is never queued).
TEST_F(ConsoleWindow, LosingTheFocusReleasesHeldModifiers) {
    ASSERT_NO_FATAL_FAILURE(start_probe());
    key_down(display(), "Alt_L");
    wait_for_event_count(1);
    XSetInputFocus(display(), DefaultRootWindow(display()), RevertToParent, CurrentTime);
    XSync(display(), False);
    wait_for_event_count(2);
    key_up(display(), "Alt_L");

    place_and_focus(display(), window());
    tap_key(display(), "Return");
    ASSERT_TRUE(wait_for([&] { return events().size() >= 4; }));
    EXPECT_EQ(events(), (std::vector<std::int32_t>{100308, -100308, 13, -13}));
    EXPECT_TRUE(wait_for([&] { return characters() == std::vector<std::string>{"13"}; }))
        << "character entries: " << ::testing::PrintToString(characters());
}

// Pauses, then checks that the window froze, that the next key resumed
// without being delivered, and what reached the queue.
void ConsoleWindow::check_pause(const std::function<void()>& pause,
                                const std::vector<std::int32_t>& expected_events) {
    ASSERT_NO_FATAL_FAILURE(start_probe());
    pause();
    // The probe's clock ticks ten times a second; paused, nothing moves.
    EXPECT_TRUE(wait_for([&] { return frozen_for(600ms); }))
        << "the window kept changing after the pause key";

    tap_key(display(), "b");
    EXPECT_TRUE(wait_for([&] { return !frozen_for(300ms); }))
        << "the key after the pause did not resume";
    tap_key(display(), "c");
    ASSERT_TRUE(wait_for([&] { return events().size() >= expected_events.size(); }));
    EXPECT_EQ(events(), expected_events);
    EXPECT_EQ(characters(), std::vector<std::string>{"99"});
}

// The pause key's press and the resuming press are consumed; their releases
// are queued.
TEST_F(ConsoleWindow, PauseFreezesUntilTheNextKeyWhichIsNotDelivered) {
    check_pause([&] { tap_key(display(), "Pause"); }, {-100019, -98, 99, -99});
}

// On the PC keyboard Ctrl+Num Lock is the other pause key.
TEST_F(ConsoleWindow, CtrlNumLockPausesToo) {
    check_pause(
        [&] {
            key_down(display(), "Control_L");
            wait_for_event_count(1);
            tap_key(display(), "Num_Lock");
            key_up(display(), "Control_L");
        },
        {100306, -100306, -98, 99, -99});
}

}  // namespace
}  // namespace window_testing

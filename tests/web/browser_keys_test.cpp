// Keys on the page reach the key queue with the window's codes: the window
// tests' console probe on the page writes back every key event and every
// character entry, read from the canvas.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/wait_until.h"
#include "tests/web/browser_page.h"

namespace web_testing {
namespace {

// Adjacent string literals join at compile time, so WEB_BUILD_DIR has to be defined as a quoted
// string by the build.
const std::string probe_page = WEB_BUILD_DIR "/console_probe";
// Both bounds are inclusive, ten rows for each list, and they have to match where the probe draws.
// The lists are never cleared between cases, so the event rows must hold the whole run: 72 strokes
// as the table stands. If older events left these rows, the count awaited after each stroke would
// not be reached.
constexpr int events_first_row = 6, events_last_row = 15;
constexpr int characters_first_row = 18, characters_last_row = 27;

// The probe's tokens in rows first to last, runs ("97*3") spelled out.
std::vector<std::string> tokens(const testing_support::ScreenText& screen, int first, int last) {
    // Splits on white space, so an entry such as "0,30" stays one token and blank rows add
    // nothing. For "97*3" the star is at index 2, the count read after it is 3, and "97" is pushed
    // three times. Without a star the count is 1 and substr up to npos keeps the whole word.
    std::vector<std::string> all;
    for (int row = first; row <= last; ++row) {
        std::istringstream words(screen.line(row));
        for (std::string word; words >> word;) {
            const std::size_t star = word.find('*');
            const int count = star == std::string::npos ? 1 : std::atoi(word.c_str() + star + 1);
            for (int i = 0; i < count; ++i) all.push_back(word.substr(0, star));
        }
    }
    return all;
}

enum class Stroke { down, up };
struct KeyStep {
    Stroke stroke;
    const char* key;  // as KeyboardEvent.code names it
};
// Each step has to produce exactly one event, so steps and events are of equal length: the test
// counts one event per stroke and compares the last steps.size() of them.
struct KeyCase {
    const char* name;
    std::vector<KeyStep> steps;
    std::vector<std::string> events;
    std::vector<std::string> characters;  // none stated: not compared
};

// The window tests' cases (console_window_test.cpp), the same codes expected.
TEST(BrowserKeys, KeysReachTheQueueWithTheWindowsCodes) {
    using enum Stroke;
    // A release is the negative of the code its press gave, even when the modifier went up in
    // between: with Shift let go first, A still ends as -65, not -97. The cases share one page, so
    // each lets go of every key it presses, or a held modifier would carry over into the next.
    const KeyCase cases[] = {
        {"letter", {{down, "KeyA"}, {up, "KeyA"}}, {"97", "-97"}, {"97"}},
        {"Shift letter",
         {{down, "ShiftLeft"}, {down, "KeyA"}, {up, "KeyA"}, {up, "ShiftLeft"}},
         {"100304", "65", "-65", "-100304"},
         {"65"}},
        {"Shift let go first",
         {{down, "ShiftLeft"}, {down, "KeyA"}, {up, "ShiftLeft"}, {up, "KeyA"}},
         {"100304", "65", "-100304", "-65"},
         {"65"}},
        {"Ctrl letter",
         {{down, "ControlLeft"}, {down, "KeyA"}, {up, "KeyA"}, {up, "ControlLeft"}},
         {"100306", "97", "-97", "-100306"},
         {"1"}},
        {"Alt letter",
         {{down, "AltLeft"}, {down, "KeyA"}, {up, "KeyA"}, {up, "AltLeft"}},
         {"100308", "97", "-97", "-100308"},
         {"0,30"}},
        {"Ctrl+H",
         {{down, "ControlLeft"}, {down, "KeyH"}, {up, "KeyH"}, {up, "ControlLeft"}},
         {"100306", "104", "-104", "-100306"},
         {"8"}},
        {"Ctrl+Backspace",
         {{down, "ControlLeft"}, {down, "Backspace"}, {up, "Backspace"}, {up, "ControlLeft"}},
         {"100306", "21248", "-21248", "-100306"},
         {}},
        {"Ctrl let go before Backspace",
         {{down, "ControlLeft"}, {down, "Backspace"}, {up, "ControlLeft"}, {up, "Backspace"}},
         {"100306", "21248", "-100306", "-21248"},
         {}},
        {"Ctrl+Return",
         {{down, "ControlLeft"}, {down, "Enter"}, {up, "Enter"}, {up, "ControlLeft"}},
         {"100306", "13", "-13", "-100306"},
         {"10"}},
        {"Ctrl+M",
         {{down, "ControlLeft"}, {down, "KeyM"}, {up, "KeyM"}, {up, "ControlLeft"}},
         {"100306", "109", "-109", "-100306"},
         {"13"}},
        {"Return", {{down, "Enter"}, {up, "Enter"}}, {"13", "-13"}, {"13"}},
        {"Backspace", {{down, "Backspace"}, {up, "Backspace"}}, {"8", "-8"}, {"8"}},
        {"Tab", {{down, "Tab"}, {up, "Tab"}}, {"9", "-9"}, {"9"}},
        {"digit", {{down, "Digit7"}, {up, "Digit7"}}, {"55", "-55"}, {"55"}},
        {"Space", {{down, "Space"}, {up, "Space"}}, {"32", "-32"}, {"32"}},
        {"F1", {{down, "F1"}, {up, "F1"}}, {"15104", "-15104"}, {"0,59"}},
        {"F10", {{down, "F10"}, {up, "F10"}}, {"17408", "-17408"}, {}},
        {"F12", {{down, "F12"}, {up, "F12"}}, {"34304", "-34304"}, {}},
        {"Up", {{down, "ArrowUp"}, {up, "ArrowUp"}}, {"18432", "-18432"}, {"0,72"}},
        {"Left", {{down, "ArrowLeft"}, {up, "ArrowLeft"}}, {"19200", "-19200"}, {}},
        {"Home", {{down, "Home"}, {up, "Home"}}, {"18176", "-18176"}, {}},
        {"Page Down", {{down, "PageDown"}, {up, "PageDown"}}, {"20736", "-20736"}, {}},
        {"Insert", {{down, "Insert"}, {up, "Insert"}}, {"20992", "-20992"}, {}},
        {"Delete", {{down, "Delete"}, {up, "Delete"}}, {"21248", "-21248"}, {}},
        {"right-hand modifiers",
         {{down, "ShiftRight"},
          {up, "ShiftRight"},
          {down, "ControlRight"},
          {up, "ControlRight"},
          {down, "AltRight"},
          {up, "AltRight"}},
         {"100303", "-100303", "100305", "-100305", "100307", "-100307"},
         {}},
    };
    // One page serves all the cases, and strokes start only once the probe's title is on the
    // canvas, which shows that the program is drawing.
    BrowserPage page(probe_page);
    ASSERT_EQ(page.command("isolated"), "true");
    ASSERT_TRUE(page.wait_until_running());
    ASSERT_TRUE(page.wait_for_line(1, "CONSOLE PROBE", 20s)) << page.report();
    // Running totals over all cases, since the page's lists only grow; they mark where the current
    // case's entries begin.
    std::size_t seen_events = 0, seen_characters = 0;
    for (const KeyCase& key_case : cases) {
        SCOPED_TRACE(key_case.name);
        std::vector<std::string> events, characters;
        for (const KeyStep& step : key_case.steps) {
            if (step.stroke == down)
                page.down(step.key);
            else
                page.up(step.key);
            // Each stroke waits for its event, as a player's hand would
            // take longer than the page.
            ++seen_events;
            // An absent screen counts as not yet and is polled again. The test is "at least", so a
            // surplus event ends the wait at once and is caught by the exact count below instead
            // of running into the timeout.
            ASSERT_TRUE(testing_support::wait_until(
                [&] {
                    const auto screen = page.screen();
                    if (!screen) return false;
                    events = tokens(*screen, events_first_row, events_last_row);
                    characters = tokens(*screen, characters_first_row, characters_last_row);
                    return events.size() >= seen_events;
                },
                10s, 20ms))
                << page.report();
        }
        // Stops here on a surplus event, which would shift the slice below. It also ensures that
        // the list holds at least as many entries as this case has steps.
        ASSERT_EQ(events.size(), seen_events) << page.report();
        // After "letter" and "Shift letter" the list holds 6 events, and the last 4 belong to the
        // second case.
        EXPECT_EQ(
            std::vector(events.end() - static_cast<long>(key_case.steps.size()), events.end()),
            key_case.events);
        // The wait above ends on events alone, so the characters may still be on their way and get
        // a wait of their own. A timeout does not end the test: the comparison then shows what did
        // arrive.
        if (!key_case.characters.empty()) {
            EXPECT_TRUE(testing_support::wait_until(
                [&] {
                    characters = tokens(*page.screen(), characters_first_row, characters_last_row);
                    return characters.size() >= seen_characters + key_case.characters.size();
                },
                5s, 20ms));
            EXPECT_EQ(std::vector(characters.begin() + static_cast<long>(seen_characters),
                                  characters.end()),
                      key_case.characters);
        }
        // Taken from what was read, not from what was expected, so that characters seen in a case
        // that states none are skipped by the next one.
        seen_characters = characters.size();
    }
}

}  // namespace
}  // namespace web_testing

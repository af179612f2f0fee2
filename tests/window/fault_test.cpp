// Faults with the real binaries in a real X server: the close request and
// Ctrl+Break in every state the game can be in, the error report's answers,
// a flood of keys, a lost X server, no display, and a modifier left held by
// a change of focus. The game never raises a run-time error in play, so the
// error report is opened in console_probe, whose F2 raises one.
//
// The tests bound the times generously; each timed end also prints a
// "[ figure ]" line with what it measured.

// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "console/system.h"
#include "tests/support/screen_reader.h"
#include "tests/window/failure_report.h"
#include "tests/window/x_session.h"

namespace window_testing {
namespace {

using Clock = std::chrono::steady_clock;
using testing_support::ScreenText;

constexpr int screen_width = 640, screen_height = 480;
// Starting takes up to a second before anything shows (the clock base waits
// for a second boundary), more on a loaded machine.
constexpr auto start_deadline = 15s;
constexpr auto screen_deadline = 5s;
// A close request and Ctrl+Break end the program within 100 ms; a loaded
// machine still makes it within a second.
constexpr auto stop_deadline = 1s;
constexpr auto lost_server_deadline = 2s;

const std::string introduction_line =
    "WILD ATTACKS...have been happening through out the Pilgrim Park area. It's the";
const std::string first_place = "The cold night air embraces you like a mothers hug. You can";
const std::string second_place = "Large iron bars, that stand ten feet tall, and close you in from";
const std::string statue_place =
    "You are standing before a statue of Lord Howarth. He stands so noble";
const std::string inventory_line = "An old service revolver from the Great War.";
const std::string end_prompt_text = "Press any key to continue";
constexpr int clock_row = 2, place_row = 20, entry_row = 22, prompt_row = 30;
constexpr std::string_view report_caption = "Unhandled Error #5";
// The probe's ticking clock, and the first row of the key events it writes.
constexpr int probe_tick_row = 3, probe_events_row = 6;

struct Ending {
    std::optional<int> status;  // none when still running at the deadline
    std::chrono::milliseconds took{0};
};

// How long after `from` the process ended, to the millisecond.
Ending ending_after(Process& process, Clock::time_point from, std::chrono::milliseconds deadline) {
    while (process.running() && Clock::now() < from + deadline) std::this_thread::sleep_for(1ms);
    Ending ending;
    ending.status = process.wait_exit(0ms);
    ending.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from);
    return ending;
}

void print_figure(std::string_view what, std::chrono::milliseconds took) {
    std::cout << "[ figure   ] " << what << ": " << took.count() << " ms" << std::endl;
}

class GameFaults : public ::testing::Test {
protected:
    Display* display() const { return x_.display(); }

    // Runs a program and waits for its window, placed and focused.
    void start(const char* binary) {
        program_ = std::make_unique<Process>(x_, std::vector<std::string>{binary});
        window_ = find_window(display(), "Untitled", start_deadline);
        ASSERT_NE(window_, 0u) << "no window titled \"Untitled\"\n" << program_->output();
        place_and_focus(display(), window_);
    }

    void start_game() {
        ASSERT_NO_FATAL_FAILURE(start(GAME_BINARY));
        ASSERT_TRUE(wait_for_line(3, introduction_line, start_deadline));
    }

    void start_probe() {
        ASSERT_NO_FATAL_FAILURE(start(CONSOLE_PROBE));
        ASSERT_TRUE(wait_for_line(1, "CONSOLE PROBE", start_deadline));
    }

    std::optional<ScreenText> screen() {
        int width = 0, height = 0;
        auto pixels = read_pixels(display(), window_, width, height);
        if (width != screen_width || height != screen_height) return std::nullopt;
        return testing_support::read_bgra_screen(pixels, width, height);
    }

    std::string screen_line(int row) {
        auto text = screen();
        return text ? text->line(row) : std::string();
    }

    bool wait_for_line(int row, const std::string& text,
                       std::chrono::milliseconds deadline = screen_deadline) {
        const bool shown = wait_until([&] { return screen_line(row) == text; }, deadline);
        EXPECT_TRUE(shown) << "row " << row << " never showed \"" << text << "\"";
        return shown;
    }

    // A turn takes keys once its night clock runs: the clock is drawn only
    // after the prompt has thrown away the keys typed before it.
    bool turn_ready(const ScreenText& text, const std::string& place) {
        return text.line(place_row) == place && text.line(clock_row).find(':') != std::string::npos;
    }

    bool showing_turn(const std::string& place, std::chrono::milliseconds deadline) {
        return wait_until(
            [&] {
                auto text = screen();
                return text && turn_ready(*text, place);
            },
            deadline);
    }

    bool wait_for_turn(const std::string& place) {
        const bool ready = showing_turn(place, screen_deadline);
        EXPECT_TRUE(ready) << "no turn showing \"" << place << "\"";
        return ready;
    }

    void command(const std::string& line) {
        type_text(display(), line);
        tap_key(display(), "Return");
    }

    void leave_introduction() {
        tap_key(display(), "space");
        ASSERT_TRUE(wait_for_turn(first_place));
    }

    // Opens the probe's error report and waits until the box has the keyboard.
    Window open_error_report() {
        tap_key(display(), "F2");
        Window box = find_window(display(), report_caption, screen_deadline);
        EXPECT_NE(box, 0u) << "no box titled \"" << report_caption << "\"";
        if (box == 0) return 0;
        const bool focused = wait_until(
            [&] {
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(display(), &focus, &revert);
                return focus == box;
            },
            screen_deadline);
        EXPECT_TRUE(focused) << "the box did not take the keyboard focus";
        return box;
    }

    void TearDown() override {
        if (HasFailure()) report_failure(display(), window_, program_.get(), "program");
    }

    XServer x_;
    std::unique_ptr<Process> program_;
    Window window_ = 0;
};

enum class State { introduction, prompt, page, end_prompt, error_report };
enum class Stop { close_request, ctrl_break };

std::string state_name(State state) {
    switch (state) {
        case State::introduction:
            return "Introduction";
        case State::prompt:
            return "Prompt";
        case State::page:
            return "Page";
        case State::end_prompt:
            return "EndPrompt";
        case State::error_report:
            return "ErrorReport";
    }
    return "Unknown";
}

std::string stop_name(Stop stop) {
    return stop == Stop::close_request ? "CloseRequest" : "CtrlBreak";
}

class BreakingOff : public GameFaults,
                    public ::testing::WithParamInterface<std::tuple<State, Stop>> {
protected:
    // The game in the state, or the probe with its error report open.
    void reach(State state) {
        if (state == State::error_report) {
            ASSERT_NO_FATAL_FAILURE(start_probe());
            ASSERT_NE(open_error_report(), 0u);
            return;
        }
        ASSERT_NO_FATAL_FAILURE(start_game());
        if (state == State::introduction) return;
        ASSERT_NO_FATAL_FAILURE(leave_introduction());
        switch (state) {
            case State::page:
                command("inv");
                ASSERT_TRUE(wait_for_line(3, inventory_line));
                break;
            case State::end_prompt:
                command("e");
                ASSERT_TRUE(wait_for_turn(second_place));
                command("s");
                ASSERT_TRUE(wait_for_turn(statue_place));
                command("fire pistol");
                ASSERT_TRUE(wait_for_line(prompt_row, end_prompt_text));
                break;
            default:
                break;
        }
    }

    // Sends the request; the time it was sent.
    Clock::time_point request(Stop stop) {
        if (stop == Stop::close_request) {
            const Clock::time_point sent = Clock::now();
            send_close_request(display(), window_);
            return sent;
        }
        key_down(display(), "Control_L");
        const Clock::time_point sent = Clock::now();
        tap_key(display(), "Pause");  // with Ctrl held, the Break key
        key_up(display(), "Control_L");
        return sent;
    }
};

TEST_P(BreakingOff, EndsWithStatusZeroAtOnce) {
    const auto [state, stop] = GetParam();
    ASSERT_NO_FATAL_FAILURE(reach(state));
    const Ending ending = ending_after(*program_, request(stop), stop_deadline);
    EXPECT_EQ(ending.status, console::exit_orderly);
    print_figure(stop_name(stop) + " in " + state_name(state), ending.took);
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<State, Stop>>& param) {
    return state_name(std::get<0>(param.param)) + "_" + stop_name(std::get<1>(param.param));
}

INSTANTIATE_TEST_SUITE_P(
    States, BreakingOff,
    ::testing::Combine(::testing::Values(State::introduction, State::prompt, State::page,
                                         State::end_prompt, State::error_report),
                       ::testing::Values(Stop::close_request, Stop::ctrl_break)),
    case_name);

// No stops the program as an error: the failure status.
TEST_F(GameFaults, ErrorReportAnsweredNoEndsWithTheFailureStatus) {
    ASSERT_NO_FATAL_FAILURE(start_probe());
    ASSERT_NE(open_error_report(), 0u);
    const Clock::time_point answered = Clock::now();
    tap_key(display(), "n");
    const Ending ending = ending_after(*program_, answered, stop_deadline);
    EXPECT_EQ(ending.status, console::exit_failed);
    print_figure("answer No", ending.took);
    EXPECT_NE(program_->output().find("Unhandled Error #5\nLine:7\nIllegal function call\n"
                                      "Continue?"),
              std::string::npos)
        << program_->output();
}

// Yes goes on with the program, which still takes keys, and reports the next
// error again.
TEST_F(GameFaults, ErrorReportAnsweredYesGoesOn) {
    ASSERT_NO_FATAL_FAILURE(start_probe());
    // A key of its own after each answer: its code ends the probe's events.
    const std::pair<const char*, const char*> keys_after[] = {{"a", "97 -97"}, {"b", "98 -98"}};
    for (const auto& [key, events] : keys_after) {
        SCOPED_TRACE(key);
        const Window box = open_error_report();
        ASSERT_NE(box, 0u);
        tap_key(display(), "y");
        EXPECT_TRUE(wait_until([&] { return find_window(display(), report_caption, 0ms) == 0; },
                               screen_deadline))
            << "the box stayed open";
        EXPECT_TRUE(program_->running());

        // The box had the focus; the game's window takes it back.
        place_and_focus(display(), window_);
        const std::string tick = screen_line(probe_tick_row);
        tap_key(display(), key);
        EXPECT_TRUE(wait_until([&] { return screen_line(probe_events_row).ends_with(events); },
                               screen_deadline))
            << "the key after the answer did not arrive: " << screen_line(probe_events_row);
        EXPECT_TRUE(
            wait_until([&] { return screen_line(probe_tick_row) != tick; }, screen_deadline))
            << "the probe's clock stopped";
    }
}

// A hundred thousand key events as fast as XTEST sends them, at the prompt.
// The entry takes one key event a frame. The first nine tenths type a letter
// and take it back: the queue overflows and keeps its newest 8191 codes,
// which are the last tenth's letters and Returns. Those end entries, and each
// new prompt throws away what piled up.
TEST_F(GameFaults, KeyFloodAtThePromptLeavesTheGameAnswering) {
    constexpr int flood_events = 100'000;
    constexpr int events_per_flush = 1'000;
    ASSERT_NO_FATAL_FAILURE(start_game());
    ASSERT_NO_FATAL_FAILURE(leave_introduction());

    const KeyCode letter = XKeysymToKeycode(display(), XStringToKeysym("a"));
    const KeyCode backspace = XKeysymToKeycode(display(), XStringToKeysym("BackSpace"));
    const KeyCode enter = XKeysymToKeycode(display(), XStringToKeysym("Return"));
    ASSERT_NE(letter, 0);
    ASSERT_NE(backspace, 0);
    ASSERT_NE(enter, 0);
    const Clock::time_point flood_start = Clock::now();
    for (int event = 0; event < flood_events; ++event) {
        const bool last_tenth = event >= flood_events - flood_events / 10;
        const KeyCode keycode = event % 4 < 2 ? letter : last_tenth ? enter : backspace;
        XTestFakeKeyEvent(display(), keycode, event % 2 == 0 ? True : False, CurrentTime);
        if (event % events_per_flush == events_per_flush - 1) XFlush(display());
    }
    XSync(display(), False);
    const Clock::time_point flood_sent = Clock::now();
    print_figure("100000 key events sent",
                 std::chrono::duration_cast<std::chrono::milliseconds>(flood_sent - flood_start));

    // The flood is over once the prompt has stood empty for a while.
    Clock::time_point empty_since = Clock::now();
    const bool settled = wait_until(
        [&] {
            auto text = screen();
            if (!text || !turn_ready(*text, first_place) || text->line(entry_row) != ">")
                empty_since = Clock::now();
            return Clock::now() - empty_since >= 500ms;
        },
        60s);
    ASSERT_TRUE(settled) << "the prompt never settled after the flood";
    ASSERT_TRUE(program_->running()) << "status " << *program_->wait_exit(0ms);
    print_figure("the prompt settled after the flood",
                 std::chrono::duration_cast<std::chrono::milliseconds>(empty_since - flood_sent));

    type_text(display(), "e");
    ASSERT_TRUE(wait_for_line(entry_row, "> E"));
    tap_key(display(), "Return");
    ASSERT_TRUE(wait_for_turn(second_place));
    EXPECT_TRUE(program_->running());
}

TEST_F(GameFaults, LostServerEndsTheGameWithAFailure) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    ASSERT_NO_FATAL_FAILURE(leave_introduction());
    window_ = 0;
    const Clock::time_point killed = Clock::now();
    x_.kill();
    const Ending ending = ending_after(*program_, killed, lost_server_deadline);
    ASSERT_TRUE(ending.status) << "still running " << lost_server_deadline.count()
                               << " ms after the server went";
    EXPECT_NE(*ending.status, console::exit_orderly);
    print_figure("lost server", ending.took);
}

TEST(GameWithoutDisplay, EndsWithFreeglutsMessageAndStatusOne) {
    // A display number that no test's server takes.
    XServer unused;
    Process game(unused, {"/usr/bin/env", "DISPLAY=:32767", GAME_BINARY});
    EXPECT_EQ(game.wait_exit(start_deadline), 1);
    EXPECT_NE(game.output().find("freeglut"), std::string::npos) << game.output();
}

// Alt held while the player switches to another window: its release goes
// there, and a console that still thinks Alt held takes Enter for Alt+Enter.
TEST_F(GameFaults, AltLeftHeldByAFocusChangeDoesNotSwallowEnter) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    ASSERT_NO_FATAL_FAILURE(leave_introduction());
    type_text(display(), "e");
    ASSERT_TRUE(wait_for_line(entry_row, "> E"));

    const Window other =
        XCreateSimpleWindow(display(), DefaultRootWindow(display()), 700, 0, 100, 100, 0, 0, 0);
    XMapWindow(display(), other);
    XSync(display(), False);
    key_down(display(), "Alt_L");
    ASSERT_TRUE(wait_until(
        [&] {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display(), other, &attributes);
            if (attributes.map_state != IsViewable) return false;
            XSetInputFocus(display(), other, RevertToParent, CurrentTime);
            XSync(display(), False);
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display(), &focus, &revert);
            return focus == other;
        },
        screen_deadline))
        << "the other window did not take the focus";
    key_up(display(), "Alt_L");

    place_and_focus(display(), window_);
    // The console lets go of Alt when the focus leaves, or else at its next
    // look at the keyboard (every 32 ms), which finds Alt up. A Return quicker
    // than that may still count as Alt+Enter, as it would for a player that
    // quick; with Alt stuck for good, no Return would ever end the entry.
    bool entered = false;
    for (int attempt = 0; attempt < 3 && !entered; ++attempt) {
        tap_key(display(), "Return");
        entered = showing_turn(second_place, 2s);
    }
    EXPECT_TRUE(entered) << "Enter did not end the entry";
    XDestroyWindow(display(), other);
}

}  // namespace
}  // namespace window_testing

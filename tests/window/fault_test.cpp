// Every way the game ends and faults with the real binaries in a real X
// server: the close request and Ctrl+Break in every state the game can be
// in, and each other way a desktop ends a program during a command; the
// error report's answers, a flood of keys, a lost X server, no display, and
// a modifier left held by a change of focus. The game never raises a
// run-time error in play, and a pause or a held key shows nowhere in it, so
// those states are reached in console_probe, whose F2 raises an error, whose
// clock stops while it is paused and which echoes every key event.
//
// The tests bound the times generously; each timed end also prints a
// "[ figure ]" line with what it measured.

// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <signal.h>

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
#include "tests/support/game_texts.h"
#include "tests/support/screen_reader.h"
#include "tests/window/window_fixture.h"

namespace window_testing {
namespace {

using namespace game_texts;
using Clock = std::chrono::steady_clock;
using testing_support::ScreenText;

// A close request and Ctrl+Break end the program within about 100 ms, as
// the figures show; the deadline only catches a program that does not end,
// and holds on a machine busy with other work.
constexpr auto stop_deadline = screen_deadline;
constexpr auto lost_server_deadline = screen_deadline;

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

class GameFaults : public WindowTest {
protected:
    void start_probe() {
        ASSERT_NO_FATAL_FAILURE(start({CONSOLE_PROBE}));
        ASSERT_TRUE(program().wait_for_line(1, "CONSOLE PROBE", start_deadline));
    }

    std::string screen_line(int row) { return program().line(row); }

    bool wait_for_line(int row, const std::string& text) {
        const bool shown = program().wait_for_line(row, text);
        EXPECT_TRUE(shown) << "row " << row << " never showed \"" << text << "\"";
        return shown;
    }

    bool wait_for_turn(int location) {
        const bool ready = program().wait_for_turn(location);
        EXPECT_TRUE(ready) << "no turn at location " << location;
        return ready;
    }

    void leave_introduction() {
        tap_key(display(), "space");
        ASSERT_TRUE(wait_for_turn(start_location));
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
};

// The prompt holds a command half typed; paused and key_held are the probe's.
enum class State { introduction, prompt, page, end_prompt, error_report, paused, key_held };
// The first two in every state; the others, which a desktop sends any
// program (a window destroyed by another client, which sends no close
// request, and the signals of kill, of Ctrl+C in the terminal the game was
// started from and of that terminal going away), during a command.
enum class Stop { close_request, ctrl_break, destroyed_window, sigterm, sigint, sighup };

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
        case State::paused:
            return "Paused";
        case State::key_held:
            return "KeyHeld";
    }
    return "Unknown";
}

std::string stop_name(Stop stop) {
    switch (stop) {
        case Stop::close_request:
            return "CloseRequest";
        case Stop::ctrl_break:
            return "CtrlBreak";
        case Stop::destroyed_window:
            return "DestroyedWindow";
        case Stop::sigterm:
            return "Sigterm";
        case Stop::sigint:
            return "Sigint";
        case Stop::sighup:
            return "Sighup";
    }
    return "Unknown";
}

class BreakingOff : public GameFaults,
                    public ::testing::WithParamInterface<std::tuple<State, Stop>> {
protected:
    ~BreakingOff() override {
        // The key held while ending goes back up for the next test's sake.
        if (std::get<0>(GetParam()) == State::key_held) key_up(display(), "Shift_L");
    }

    // The game in the state, or the probe in one of its own.
    void reach(State state) {
        switch (state) {
            case State::error_report:
                ASSERT_NO_FATAL_FAILURE(start_probe());
                ASSERT_NE(open_error_report(), 0u);
                return;
            case State::paused: {
                ASSERT_NO_FATAL_FAILURE(start_probe());
                tap_key(display(), "Pause");
                // Paused once its clock has stood still for longer than a tick.
                std::string tick = screen_line(probe_tick_row);
                Clock::time_point still_since = Clock::now();
                ASSERT_TRUE(wait_until(
                    [&] {
                        const std::string now = screen_line(probe_tick_row);
                        if (now != tick) {
                            tick = now;
                            still_since = Clock::now();
                        }
                        return Clock::now() - still_since >= 600ms;
                    },
                    screen_deadline, screen_poll))
                    << "the probe did not pause";
                return;
            }
            case State::key_held:
                ASSERT_NO_FATAL_FAILURE(start_probe());
                key_down(display(), "Shift_L");
                ASSERT_TRUE(program().wait_for([&](const ScreenText& now) {
                    return now.line(probe_events_row).find_first_not_of(' ') != std::string::npos;
                })) << "the probe saw no key held";
                return;
            default:
                break;
        }
        ASSERT_NO_FATAL_FAILURE(start_game());
        if (state == State::introduction) return;
        ASSERT_NO_FATAL_FAILURE(leave_introduction());
        switch (state) {
            case State::prompt:
                // In the middle of a command.
                type_text(display(), "nor");
                ASSERT_TRUE(wait_for_line(prompt_row(start_location), "> NOR"));
                break;
            case State::page:
                command("inv");
                ASSERT_TRUE(wait_for_line(3, inventory_line));
                break;
            case State::end_prompt:
                command("e");
                ASSERT_TRUE(wait_for_turn(east_of_start));
                command("s");
                ASSERT_TRUE(wait_for_turn(statue_location));
                command("fire pistol");
                ASSERT_TRUE(wait_for_line(last_row, end_prompt));
                break;
            default:
                break;
        }
    }

    // Sends the request; the time it was sent.
    Clock::time_point request(Stop stop) {
        if (stop == Stop::ctrl_break) key_down(display(), "Control_L");
        const Clock::time_point sent = Clock::now();
        switch (stop) {
            case Stop::close_request:
                send_close_request(display(), window());
                break;
            case Stop::ctrl_break:
                tap_key(display(), "Pause");  // with Ctrl held, the Break key
                key_up(display(), "Control_L");
                break;
            case Stop::destroyed_window:
                XDestroyWindow(display(), window());
                XFlush(display());
                break;
            case Stop::sigterm:
                kill(process().pid(), SIGTERM);
                break;
            case Stop::sigint:
                kill(process().pid(), SIGINT);
                break;
            case Stop::sighup:
                kill(process().pid(), SIGHUP);
                break;
        }
        return sent;
    }
};

TEST_P(BreakingOff, EndsWithStatusZeroAtOnce) {
    const auto [state, stop] = GetParam();
    ASSERT_NO_FATAL_FAILURE(reach(state));
    const Ending ending = ending_after(process(), request(stop), stop_deadline);
    EXPECT_EQ(ending.status, console::exit_orderly) << process().output();
    print_figure(stop_name(stop) + " in " + state_name(state), ending.took);
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<State, Stop>>& param) {
    return state_name(std::get<0>(param.param)) + "_" + stop_name(std::get<1>(param.param));
}

INSTANTIATE_TEST_SUITE_P(
    States, BreakingOff,
    ::testing::Combine(::testing::Values(State::introduction, State::prompt, State::page,
                                         State::end_prompt, State::error_report, State::paused,
                                         State::key_held),
                       ::testing::Values(Stop::close_request, Stop::ctrl_break)),
    case_name);
INSTANTIATE_TEST_SUITE_P(DesktopEnds, BreakingOff,
                         ::testing::Combine(::testing::Values(State::prompt),
                                            ::testing::Values(Stop::destroyed_window, Stop::sigterm,
                                                              Stop::sigint, Stop::sighup)),
                         case_name);

// No stops the program as an error: the failure status.
TEST_F(GameFaults, ErrorReportAnsweredNoEndsWithTheFailureStatus) {
    ASSERT_NO_FATAL_FAILURE(start_probe());
    ASSERT_NE(open_error_report(), 0u);
    const Clock::time_point answered = Clock::now();
    tap_key(display(), "n");
    const Ending ending = ending_after(process(), answered, stop_deadline);
    EXPECT_EQ(ending.status, console::exit_failed);
    print_figure("answer No", ending.took);
    EXPECT_NE(process().output().find("Unhandled Error #5\nLine:7\nIllegal function call\n"
                                      "Continue?"),
              std::string::npos)
        << process().output();
}

// Yes goes on with the program, which still takes keys, and reports the next
// error again.
TEST_F(GameFaults, ErrorReportAnsweredYesGoesOn) {
    ASSERT_NO_FATAL_FAILURE(start_probe());
    // A key of its own after each answer: its code ends the probe's events.
    const std::pair<const char*, const char*> keys_after[] = {{"a", "97 -97"}, {"b", "98 -98"}};
    for (const auto& after : keys_after) {
        const char* const key = after.first;
        const char* const events = after.second;
        SCOPED_TRACE(key);
        const Window box = open_error_report();
        ASSERT_NE(box, 0u);
        tap_key(display(), "y");
        EXPECT_TRUE(wait_until([&] { return find_window(display(), report_caption, 0ms) == 0; },
                               screen_deadline, screen_poll))
            << "the box stayed open";
        EXPECT_TRUE(process().running());

        // The box had the focus; the game's window takes it back.
        place_and_focus(display(), window());
        const std::string tick = screen_line(probe_tick_row);
        tap_key(display(), key);
        EXPECT_TRUE(program().wait_for([&](const ScreenText& now) {
            return now.line(probe_events_row).ends_with(events);
        })) << "the key after the answer did not arrive: "
            << screen_line(probe_events_row);
        EXPECT_TRUE(program().wait_for([&](const ScreenText& now) {
            return now.line(probe_tick_row) != tick;
        })) << "the probe's clock stopped";
    }
}

// A hundred thousand key events as fast as XTEST sends them, at the prompt.
// The entry takes one key event a frame. The first nine tenths type a letter
// and take it back: the queue overflows and keeps its newest 8191 codes,
// which are the last tenth's letters and Returns. Those end entries, and each
// new prompt throws away what piled up. The flood is worked off once the
// game has read every event and its entry has taken what they left: only
// then may the test type, or its letter would queue behind the flood.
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

    // The server queues events for the game in the order it made them, so
    // a resize after the flood reaches the game behind its last key: the
    // window springs back to the game's size only once the main thread has
    // read every key event and handed it to the key queue.
    resize_window(display(), window(), 700, 500);
    ASSERT_TRUE(wait_until([&] { return window_size(display(), window()) == std::pair(640, 480); },
                           120s, screen_poll))
        << "the game never read the whole flood";
    const Clock::time_point flood_read = Clock::now();
    print_figure("the game read the flood",
                 std::chrono::duration_cast<std::chrono::milliseconds>(flood_read - flood_sent));

    // What the queue still holds ends in a Return, whose entry ends a turn;
    // the new prompt throws the rest away. The flood is worked off once the
    // prompt has stood empty since then.
    Clock::time_point empty_since = Clock::now();
    const bool settled = wait_until(
        [&] {
            auto text = program().screen();
            if (!text || !turn_ready(*text, start_location) ||
                text->line(prompt_row(start_location)) != ">")
                empty_since = Clock::now();
            return Clock::now() - empty_since >= 500ms;
        },
        60s, screen_poll);
    ASSERT_TRUE(settled) << "the prompt never settled after the flood";
    ASSERT_TRUE(process().running()) << "status " << *process().wait_exit(0ms);
    print_figure("the prompt settled after the flood",
                 std::chrono::duration_cast<std::chrono::milliseconds>(empty_since - flood_read));

    type_text(display(), "e");
    ASSERT_TRUE(wait_for_line(prompt_row(start_location), "> E"));
    tap_key(display(), "Return");
    ASSERT_TRUE(wait_for_turn(east_of_start));
    EXPECT_TRUE(process().running());
}

TEST_F(GameFaults, LostServerEndsTheGameWithAFailure) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    ASSERT_NO_FATAL_FAILURE(leave_introduction());
    const Clock::time_point killed = Clock::now();
    x_.kill();
    const Ending ending = ending_after(process(), killed, lost_server_deadline);
    ASSERT_TRUE(ending.status) << "still running " << lost_server_deadline.count()
                               << " ms after the server went";
    EXPECT_EQ(*ending.status, console::exit_failed);
    print_figure("lost server", ending.took);
}

TEST(GameWithoutDisplay, EndsWithFreeglutsMessageAndStatusOne) {
    Process game({GAME_BINARY});
    EXPECT_EQ(game.wait_exit(start_deadline), 1);
    EXPECT_NE(game.output().find("freeglut"), std::string::npos) << game.output();
    EXPECT_NE(game.output().find("--terminal\" plays in the terminal"), std::string::npos)
        << game.output();
}

// Alt held while the player switches to another window: its release goes
// there, and a console that still thinks Alt held takes Enter for Alt+Enter.
TEST_F(GameFaults, AltLeftHeldByAFocusChangeDoesNotSwallowEnter) {
    ASSERT_NO_FATAL_FAILURE(start_game());
    ASSERT_NO_FATAL_FAILURE(leave_introduction());
    type_text(display(), "e");
    ASSERT_TRUE(wait_for_line(prompt_row(start_location), "> E"));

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

    place_and_focus(display(), window());
    // The console lets go of Alt when the focus leaves; should that come
    // before the window has seen Alt go down, the Return's own event, which
    // says that Alt is up, lets go of it before the Return counts.
    tap_key(display(), "Return");
    EXPECT_TRUE(program().wait_for_turn(east_of_start)) << "Enter did not end the entry";
    XDestroyWindow(display(), other);
}

}  // namespace
}  // namespace window_testing

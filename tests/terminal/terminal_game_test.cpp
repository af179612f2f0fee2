// The game itself in a real terminal (a tmux pane): what it shows, keys
// typed into the pane, and how every way out leaves the terminal.

#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/expected_screens.h"
#include "tests/support/game_texts.h"
#include "tests/terminal/tmux_session.h"

namespace terminal_testing {
namespace {

// Starting takes a fraction of a second on an idle machine, seconds on a
// loaded one.
constexpr auto start_deadline = 15s;
constexpr auto screen_deadline = 5s;
constexpr auto exit_deadline = 5s;

const std::string sixteen_colours = "env -u COLORTERM TERM=tmux-256color LANG=C.UTF-8";
const std::string truecolor = "env TERM=tmux-256color COLORTERM=truecolor LANG=C.UTF-8";

using game_texts::end_prompt;
const std::string& first_place = game_texts::descriptions[game_texts::start_location - 1][0];
const std::string& second_place = game_texts::descriptions[game_texts::east_of_start - 1][0];
const std::string& statue_place = game_texts::descriptions[game_texts::statue_location - 1][0];

std::vector<std::string> rows(std::vector<std::string> lines) {
    lines.resize(30);
    return lines;
}

const std::vector<std::string> introduction = rows(game_testing::introduction_screen());

// Row 2 holds the clock, which is compared apart.
const std::vector<std::string> first_turn =
    rows(game_testing::turn_screen(game_texts::start_location));

bool clock_row(const std::string& row) {
    static const std::regex clock(" {34}[0-9]{1,2}:[0-5][0-9]\\.[0-9]{3}");
    return std::regex_match(row, clock);
}

class TerminalGame : public ::testing::Test {
protected:
    void start(int columns, int rows, const std::string& environment) {
        session_ = std::make_unique<TmuxSession>(columns, rows, environment);
    }
    TmuxSession& pane() { return *session_; }

    bool wait_for_introduction() {
        const bool shown = pane().wait_for_line(3, introduction[2], start_deadline);
        EXPECT_TRUE(shown) << "no introduction";
        return shown;
    }

    // A turn is ready for typing once its clock runs: the clock is drawn
    // only after the prompt has thrown away the keys typed before it.
    bool wait_for_turn(const std::string& place) {
        const bool ready = wait_until(
            [&] {
                const auto now = pane().lines();
                return now.size() >= 20 && now[19] == place && clock_row(now[1]);
            },
            screen_deadline);
        EXPECT_TRUE(ready) << "no turn showing \"" << place << "\"";
        return ready;
    }

    // Presses a key once the game waits for one.
    void press_when_waiting(const std::string& key) {
        ASSERT_TRUE(pane().wait_for_key_wait(screen_deadline)) << "the game never waited for a key";
        pane().send_keys(key);
    }

    void command(const std::string& line) {
        pane().send_keys(line, true);
        pane().send_keys("Enter");
    }

    // Ended in order, and the terminal is as it was before the game.
    void expect_orderly_end_and_restored_terminal() {
        EXPECT_EQ(pane().wait_exit(exit_deadline), 0);
        EXPECT_FALSE(pane().stty_before().empty());
        EXPECT_EQ(pane().stty_after(), pane().stty_before()) << "terminal modes";
        EXPECT_EQ(pane().pane_format("alternate_on"), "0") << "alternate screen left";
        EXPECT_EQ(pane().pane_format("cursor_flag"), "1") << "cursor shown";
        const std::string typed = "printf 'plain text\\n'";
        pane().send_keys(typed, true);
        // The shell that started the game is gone; the text typed is echoed
        // by the terminal in whatever colours it was left with. (Without an
        // alternate screen the game's cells stay beside it, in theirs.)
        const bool echoed = wait_until(
            [&] {
                const std::vector<std::string> now = pane().lines();
                for (std::size_t row = 0; row < now.size(); ++row)
                    if (now[row].find(typed) != std::string::npos)
                        return pane().coloured_line(static_cast<int>(row) + 1).find(typed) == 0;
                return false;
            },
            screen_deadline);
        EXPECT_TRUE(echoed) << "text after the game is not in the terminal's own colours";
    }

    void TearDown() override {
        if (HasFailure() && session_) std::cerr << session_->report();
    }

    std::unique_ptr<TmuxSession> session_;
};

TEST_F(TerminalGame, IntroductionTurnMovePageAndQuit) {
    start(80, 30, sixteen_colours);
    ASSERT_TRUE(wait_for_introduction());
    EXPECT_EQ(pane().lines(), introduction);
    EXPECT_EQ(pane().coloured_lines()[0].rfind("\x1b[37m\x1b[40m", 0), 0u)
        << "light grey on black in the standard colours";

    press_when_waiting("Space");
    ASSERT_TRUE(wait_for_turn(first_place));
    std::vector<std::string> turn = pane().lines();
    EXPECT_TRUE(clock_row(turn[1])) << turn[1];
    turn[1] = "";
    EXPECT_EQ(turn, first_turn);

    command("east");
    ASSERT_TRUE(wait_for_turn(second_place));
    command("inv");
    ASSERT_TRUE(pane().wait_for_line(3, game_texts::inventory_line, screen_deadline));
    press_when_waiting("Space");
    ASSERT_TRUE(wait_for_turn(second_place));

    command("quit");
    ASSERT_TRUE(pane().wait_for_line(30, end_prompt, screen_deadline));
    EXPECT_EQ(pane().wait_exit(0ms), std::nullopt) << "the prompt waits for its key";
    press_when_waiting("Space");
    expect_orderly_end_and_restored_terminal();
}

// Keys with Ctrl, Alt or Shift reach the game as the window's keys with
// their modifiers: each ends a page, as any key does, and at the prompt
// none of them types anything.
TEST_F(TerminalGame, ModifiedKeysEndAPageAndTypeNothingAtThePrompt) {
    start(80, 30, sixteen_colours);
    ASSERT_TRUE(wait_for_introduction());
    press_when_waiting("Space");
    ASSERT_TRUE(wait_for_turn(first_place));
    const int prompt_row = game_texts::prompt_row(game_texts::start_location);
    for (const std::string key : {"C-Left", "M-Up", "S-Down", "C-S-Home", "C-F3"}) {
        SCOPED_TRACE(key);
        command("inv");
        ASSERT_TRUE(pane().wait_for_line(3, game_texts::inventory_line, screen_deadline));
        press_when_waiting(key);
        ASSERT_TRUE(wait_for_turn(first_place)) << "the page did not end";
        pane().send_keys(key);
        pane().send_keys("n", true);
        EXPECT_TRUE(pane().wait_for_line(prompt_row, "> N", screen_deadline));
        pane().send_keys("BSpace");
        ASSERT_TRUE(pane().wait_for_line(prompt_row, ">", screen_deadline));
    }
}

// Also on the Linux console, which has no alternate screen to put the
// player's colours back: the game must, though it leaves the clock's colours
// set between updates.
TEST_F(TerminalGame, CtrlCAtThePromptEndsInOrder) {
    for (const std::string& terminal :
         {truecolor, std::string("env -u COLORTERM TERM=linux LANG=C.UTF-8")}) {
        SCOPED_TRACE(terminal);
        start(80, 30, terminal);
        ASSERT_TRUE(wait_for_introduction());
        press_when_waiting("Space");
        ASSERT_TRUE(wait_for_turn(first_place));
        pane().send_keys("C-c");
        expect_orderly_end_and_restored_terminal();
        session_.reset();
    }
}

// Screen readers and braille displays follow the terminal's cursor: it
// stands, shown, at the prompt after the line typed, not at the clock that
// changes on every update.
TEST_F(TerminalGame, TheCursorStandsAfterTheLineTyped) {
    start(80, 30, sixteen_colours);
    ASSERT_TRUE(wait_for_introduction());
    press_when_waiting("Space");
    ASSERT_TRUE(wait_for_turn(first_place));
    const int prompt_row = game_texts::prompt_row(game_texts::start_location);
    const auto cursor_at = [&](int column) {
        return std::to_string(column - 1) + "," + std::to_string(prompt_row - 1);
    };
    EXPECT_TRUE(wait_until([&] { return pane().cursor() == cursor_at(3); }, screen_deadline))
        << "after the prompt: " << pane().cursor();
    EXPECT_EQ(pane().pane_format("cursor_flag"), "1") << "shown";
    pane().send_keys("go n", true);
    ASSERT_TRUE(pane().wait_for_line(prompt_row, "> GO N", screen_deadline));
    EXPECT_TRUE(wait_until([&] { return pane().cursor() == cursor_at(7); }, screen_deadline))
        << "after the line typed: " << pane().cursor();
    // The clock runs on above it, and the cursor comes back after each update.
    const std::string clock = pane().lines()[1];
    for (int look = 0; look < 10; ++look) {
        EXPECT_EQ(pane().cursor(), cursor_at(7));
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_NE(pane().lines()[1], clock) << "the clock did not run";
    pane().send_keys("BSpace");
    ASSERT_TRUE(pane().wait_for_line(prompt_row, "> GO", screen_deadline));  // "> GO "
    EXPECT_TRUE(wait_until([&] { return pane().cursor() == cursor_at(6); }, screen_deadline))
        << "after a Backspace: " << pane().cursor();
}

// Old terminals' control strings carry padding delays ("$<5>"), which are
// never text: the screens show as on any other terminal.
TEST_F(TerminalGame, OldTerminalsShowNoPadding) {
    for (const std::string type : {"vt100", "vt102"}) {
        SCOPED_TRACE(type);
        start(80, 30, "env -u COLORTERM TERM=" + type + " LANG=C.UTF-8");
        ASSERT_TRUE(wait_for_introduction());
        EXPECT_EQ(pane().lines(), introduction);
        press_when_waiting("Space");
        ASSERT_TRUE(wait_for_turn(first_place));
        for (const std::string& line : pane().lines())
            EXPECT_EQ(line.find("$<"), std::string::npos) << line;
        pane().send_keys("C-c");
        expect_orderly_end_and_restored_terminal();
        session_.reset();
    }
}

// A terminal that cannot move its cursor cannot show the screen: the game
// says so and ends, leaving the terminal as it was.
TEST_F(TerminalGame, ATerminalThatCannotMoveItsCursorIsRefused) {
    start(80, 30, "env TERM=dumb LANG=C.UTF-8");
    EXPECT_EQ(pane().wait_exit(start_deadline), 1);
    EXPECT_NE(pane().error_output().find(
                  "--terminal needs a terminal that can move its cursor, and \"dumb\" cannot"),
              std::string::npos);
    EXPECT_EQ(pane().stty_after(), pane().stty_before()) << "terminal modes";
}

TEST_F(TerminalGame, SigtermAtAPageEndsInOrder) {
    start(80, 30, sixteen_colours);
    ASSERT_TRUE(wait_for_introduction());
    press_when_waiting("Space");
    ASSERT_TRUE(wait_for_turn(first_place));
    command("inv");
    ASSERT_TRUE(pane().wait_for_line(3, game_texts::inventory_line, screen_deadline));
    const std::optional<int> pid = pane().game_pid(screen_deadline);
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, SIGTERM), 0);
    expect_orderly_end_and_restored_terminal();
}

// A closed terminal ends the game in order, as a closed window does. The
// shell that records the status ignores the hang-up so that it can.
TEST_F(TerminalGame, ClosedTerminalEndsTheGameInOrder) {
    start(80, 30, "trap '' HUP; " + sixteen_colours);
    ASSERT_TRUE(wait_for_introduction());
    press_when_waiting("Space");
    ASSERT_TRUE(wait_for_turn(first_place));
    const int shell = std::stoi(pane().pane_format("pane_pid"));
    pane().close_pane();
    EXPECT_EQ(pane().wait_exit(exit_deadline), 0);
    // Left without a terminal, the shell would wait out its last sleep.
    kill(shell, SIGKILL);
}

TEST_F(TerminalGame, SmallTerminalShowsTheSizeNeededUntilItGrows) {
    start(70, 20, sixteen_colours);
    const std::string notice = "One Shot Before Dawn needs a terminal of 80x30; this one is 70x20.";
    ASSERT_TRUE(pane().wait_for_line(1, notice, start_deadline));
    EXPECT_EQ(pane().lines()[1], "") << "one line only";
    pane().resize(80, 30);
    ASSERT_TRUE(wait_for_introduction());
    EXPECT_EQ(pane().lines(), introduction);
    press_when_waiting("Space");
    ASSERT_TRUE(wait_for_turn(first_place));
}

// Down to 20x2 the notice fits, wrapped in shorter words.
TEST_F(TerminalGame, TheSizeNoticeFitsATinyTerminal) {
    start(20, 2, sixteen_colours);
    ASSERT_TRUE(pane().wait_for_line(2, "20x2.", start_deadline)) << "no notice";
    EXPECT_EQ(pane().lines(), (std::vector<std::string>{"Needs 80x30; this is", "20x2."}));
    pane().resize(80, 30);
    ASSERT_TRUE(wait_for_introduction());
    EXPECT_EQ(pane().lines(), introduction);
}

// The shot ends in green on black, in the palette's own green where the
// terminal takes 24-bit colours and in the standard green where it does not.
TEST_F(TerminalGame, TheShotEndsInGreenInBothColourModes) {
    const struct {
        const std::string& environment;
        std::string green_on_black;
    } runs[] = {
        {truecolor, "\x1b[38;2;0;170;0m\x1b[48;2;0;0;0m"},
        {sixteen_colours, "\x1b[32m\x1b[40m"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.environment);
        start(80, 30, run.environment);
        ASSERT_TRUE(wait_for_introduction());
        press_when_waiting("Space");
        ASSERT_TRUE(wait_for_turn(first_place));
        command("e");
        ASSERT_TRUE(wait_for_turn(second_place));
        command("s");
        ASSERT_TRUE(wait_for_turn(statue_place));
        command("fire pistol");
        ASSERT_TRUE(pane().wait_for_line(30, end_prompt, exit_deadline * 3));
        const std::vector<std::string> ending = pane().coloured_lines();
        EXPECT_EQ(ending[0], run.green_on_black + game_texts::shot_line);
        EXPECT_EQ(ending[29].find("\x1b["), std::string::npos) << "the prompt in the same colours";
        press_when_waiting("Space");
        expect_orderly_end_and_restored_terminal();
        session_.reset();
    }
}

}  // namespace
}  // namespace terminal_testing

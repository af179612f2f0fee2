#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/terminal_output.h"

// Last: terminfo's header names every capability as a macro.
#include <curses.h>
#include <term.h>

namespace {

using console::Cell;
using console::TerminalColours;
using console::TerminalPainter;

// What the painter sends to a terminal of a known type (xterm's, whose
// control strings every Debian has), on a small screen of 2 rows x 3 columns.
class TerminalPainterTest : public ::testing::Test {
protected:
    static constexpr int screen_rows = 2;
    static constexpr int screen_columns = 3;
    static constexpr const char* plain = "\x1b(B\x1b[m";
    static constexpr const char* clear = "\x1b[H\x1b[2J";

    static void SetUpTestSuite() {
        int error = 0;
        ASSERT_EQ(setupterm("xterm-256color", -1, &error), OK) << "terminfo for xterm-256color";
    }

    // Light grey on black, the game's own colours, everywhere.
    std::vector<Cell> cells = std::vector<Cell>(screen_rows * screen_columns, Cell{' ', 7, 0});
    // Where the player reads on; each update leaves the terminal's cursor there.
    console::CellPosition cursor{1, 1};
    Cell& at(int row, int column) { return cells[(row - 1) * screen_columns + (column - 1)]; }
    std::string update(TerminalPainter& painter) {
        return painter.update(cells, screen_rows, screen_columns, cursor);
    }
};

TEST_F(TerminalPainterTest, SendsOnlyTheCellsThatChangedAndColoursOnlyWhenTheyChange) {
    TerminalPainter painter(TerminalColours::sixteen, console::default_palette);
    EXPECT_EQ(update(painter),
              std::string(plain) + clear + "\x1b[1;1H\x1b[37m\x1b[40m   \x1b[2;1H   \x1b[1;1H")
        << "the first update draws every cell";
    EXPECT_EQ(update(painter), "") << "nothing changed";

    // A clock's digit: the colours set last still hold.
    at(2, 2).code = '5';
    EXPECT_EQ(update(painter), "\x1b[2;2H5\x1b[1;1H");

    // Red on blue (the console numbers them as the PC does, ANSI the other
    // way round), once for both cells; the cursor is already where the
    // second goes.
    at(1, 1) = {'A', 4, 1};
    at(1, 2) = {'B', 4, 1};
    EXPECT_EQ(update(painter), "\x1b[1;1H\x1b[31m\x1b[44mAB\x1b[1;1H");
    at(1, 3) = {0xDB, 12, 1};  // a full block in light red
    EXPECT_EQ(update(painter), "\x1b[1;3H\x1b[91m\xe2\x96\x88\x1b[1;1H");

    painter.forget();
    EXPECT_EQ(update(painter).rfind(std::string(plain) + clear, 0), 0u)
        << "after forget() the terminal is cleared and drawn anew";
}

TEST_F(TerminalPainterTest, TwentyFourBitColoursAreThePalettesOwn) {
    TerminalPainter painter(TerminalColours::direct, console::default_palette);
    update(painter);
    at(1, 1) = {'A', 4, 1};
    EXPECT_EQ(update(painter), "\x1b[1;1H\x1b[38;2;170;0;0;48;2;0;0;170mA\x1b[1;1H");
}

// With eight colours a bright foreground is bold, which only the reset of
// every attribute takes away again.
TEST_F(TerminalPainterTest, EightColoursShowBrightForegroundsInBold) {
    TerminalPainter painter(TerminalColours::eight, console::default_palette);
    update(painter);
    at(1, 1) = {'X', 15, 0};
    at(1, 2) = {'Y', 7, 0};
    EXPECT_EQ(update(painter), std::string("\x1b[1;1H\x1b[1m\x1b[37m\x1b[40mX") + plain +
                                   "\x1b[37m\x1b[40mY\x1b[1;1H");
}

// Screen readers and braille displays follow the terminal's cursor: after
// every update it stands where the player reads on, and it moves only when
// it must.
TEST_F(TerminalPainterTest, TheCursorIsLeftWhereThePlayerReadsOn) {
    TerminalPainter painter(TerminalColours::sixteen, console::default_palette);
    cursor = {2, 1};
    EXPECT_TRUE(update(painter).ends_with("\x1b[2;1H   \x1b[2;1H"));
    EXPECT_EQ(update(painter), "") << "nothing changed, the cursor is in its place";
    cursor = {1, 3};
    EXPECT_EQ(update(painter), "\x1b[1;3H") << "only the cursor moved";
    // A letter typed: drawn where the cursor stood, which is then after it.
    at(2, 1) = {'N', 7, 0};
    cursor = {2, 2};
    EXPECT_EQ(update(painter), "\x1b[2;1HN");
    // The clock's digit above, and back to the prompt.
    at(1, 1).code = '4';
    EXPECT_EQ(update(painter), "\x1b[1;1H4\x1b[2;2H");
    painter.forget();
    EXPECT_TRUE(update(painter).ends_with("\x1b[2;1HN  \x1b[2;2H")) << "drawn anew, cursor too";
}

// Old terminals' control strings carry padding delays ("$<5>" after every
// cursor move), which a terminal emulator would show as text: the painter
// sends the strings without them.
TEST_F(TerminalPainterTest, OldTerminalsGetTheirControlStringsWithoutPadding) {
    TERMINAL* const xterm = cur_term;
    for (const char* type : {"vt100", "vt102"}) {
        SCOPED_TRACE(type);
        int error = 0;
        ASSERT_EQ(setupterm(type, -1, &error), OK);
        {
            TerminalPainter painter(TerminalColours::eight, console::default_palette);
            // No colours on these: bold is all there is.
            EXPECT_EQ(update(painter), "\x1b[m\x0f\x1b[H\x1b[J\x1b[1;1H   \x1b[2;1H   \x1b[1;1H");
            at(2, 3) = {'X', 15, 0};
            EXPECT_EQ(update(painter), "\x1b[2;3H\x1b[1mX\x1b[1;1H");
            EXPECT_EQ(painter.notice({"Too small"}).find("$<"), std::string::npos);
        }
        del_curterm(cur_term);
        set_curterm(xterm);
        at(2, 3) = {' ', 7, 0};
    }
}

TEST_F(TerminalPainterTest, PlainColoursAreTheTerminalsReset) {
    EXPECT_EQ(console::plain_colours(), plain);
}

}  // namespace

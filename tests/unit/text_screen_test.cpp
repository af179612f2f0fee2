/*
 * Drives the console's text operations against a fake console and checks the resulting pixels,
 * cursor, page table and error number. Most tests go through the fixture, which puts the screen in
 * the game's mode before each one; tests that need the start-up screen, several consoles or their
 * own threads build a fake console themselves. Text is checked by reading glyphs back from a
 * page's pixels, so a wrong cell or colour shows even if the cursor is right. Error tests capture
 * the screen before and after a call and compare the two. The last tests play the frame builder on
 * a second thread, sharing the pages under the page lock and the mode change state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/operations.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_system.h"
#include "tests/support/screen_reader.h"
#include "tests/support/wait_until.h"

namespace {

using console::ScreenPage;
using testing_support::FakeSystem;
using testing_support::wait_until;

// Compared with the console's error_number, which is 0 while no error is pending.
constexpr std::uint32_t error_illegal_function_call = 5;

// "ABC...Z" repeated to `length` bytes, starting at `first`, so that a text
// broken in the wrong place reads differently.
std::string letters(std::size_t length, char first = 'A') {
    std::string text;
    // The remainder wraps Z round to A: with `first` 'Z', i = 0 gives 25, a Z, and i = 1 gives 26
    // % 26 = 0, an A. `first` must be a capital letter for this to hold.
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(static_cast<char>('A' + (first - 'A' + i) % 26));
    return text;
}

// A whole screen from the rows that hold text; every other row is empty.
std::vector<std::string> screen_rows(const std::map<int, std::string>& rows) {
    // Rows are numbered from 1 as on the console, so row 30 goes to index 29. The keys must lie in
    // 1 to 30, because the index is not checked.
    std::vector<std::string> all(30);
    for (const auto& [row, text] : rows) all[row - 1] = text;
    return all;
}

// Turns the pixels back into characters and colours, independently of what the console itself
// recorded for each cell.
testing_support::ScreenText read_page(const ScreenPage& page) {
    return testing_support::read_screen(page.pixels, page.width, page.height);
}

// Everything a failed operation must leave alone.
struct PageState {
    std::vector<std::uint8_t> pixels;
    std::uint32_t foreground = 0, background = 0;
    std::int16_t row = 0, column = 0;
    bool line_break_pending = false;
    std::uint16_t mode = 0, width = 0, height = 0;
    // Held by value, since pages can share one palette object: comparing pointers would miss a
    // change made inside it.
    console::Palette palette{};
    bool operator==(const PageState&) const = default;
};

struct ScreenState {
    // An empty entry stands for a page number with no page behind it, as page 2 is after only page
    // 3 has been made. A call that wrongly made that page would then show as a difference.
    std::vector<std::optional<PageState>> pages;
    int active_page = 0, visible_page = 0;
    // What the console reports can differ from the page's own row and column: with a line break
    // pending at row 3, column 80, it reports row 4, column 1. Both are compared.
    std::int32_t reported_row = 0, reported_column = 0;
    bool operator==(const ScreenState&) const = default;
};

// The page table, taken under the page lock. The test's thread is the
// program thread, which may read it without; the lock keeps the reads
// visible to clang's analysis.
struct PageTable {
    std::size_t pages = 0;
    int active = 0, visible = 0;
};

PageTable page_table(console::TextScreen& screen) {
    // The result is filled in before `hold` is destroyed, so all three values come from the same
    // moment.
    console::MutexLock hold(screen.page_lock);
    return {screen.pages.size(), screen.active_page, screen.visible_page};
}

ScreenState capture(console::TextScreen& screen) {
    ScreenState state;
    {
        // The lock covers only the copying of the pages. The block ends before cursor_row() and
        // cursor_column() are called, so it does not matter here whether they take the lock
        // themselves.
        console::MutexLock hold(screen.page_lock);
        for (const auto& page : screen.pages) {
            if (!page) {
                state.pages.emplace_back();
                continue;
            }
            // The values are matched to PageState's members by position. Foreground and
            // background, or width and height, have the same type, so swapping two of them would
            // still compile.
            state.pages.emplace_back(PageState{
                page->pixels, page->foreground, page->background, page->row, page->column,
                page->line_break_pending, page->mode, page->width, page->height, *page->palette});
        }
        state.active_page = screen.active_page;
        state.visible_page = screen.visible_page;
    }
    state.reported_row = console::cursor_row();
    state.reported_column = console::cursor_column();
    return state;
}

// The game's usual start: its mode, light grey on black, a clear screen.
void game_screen() {
    // The order matters: a new mode brings a page with foreground 15, so the colours are set after
    // it, and the clear comes last because it fills with the background just set.
    console::set_screen_mode(console::graphics_mode);
    console::set_colors(7, 0);
    console::clear_screen();
}

// Inside these tests `console.` is the fixture's fake console and `console::` is still the
// namespace, because a name before `::` is looked up without regard to objects. `system` is
// likewise the fixture's fake.
class TextScreenTest : public testing_support::ConsoleTest {
protected:
    void SetUp() override { game_screen(); }

    // Asks for the active page on each call. A mode change replaces the pages, so a reference kept
    // from before one must not be used after it.
    ScreenPage& page() { return *console.screen.active(); }
    // Returns an empty string when the screen matches. Rows left out of `rows` must be empty, so
    // stray text anywhere fails the test too.
    std::string screen_mismatch(const std::map<int, std::string>& rows) {
        return testing_support::compare_lines(screen_rows(rows), read_page(page()));
    }
    void expect_cursor(int row, int column, const std::string& label = {}) {
        EXPECT_EQ(console::cursor_row(), row) << label;
        EXPECT_EQ(console::cursor_column(), column) << label;
    }
    // Fills every row with 80 letters, a different run on each row.
    std::map<int, std::string> fill_rows() {
        std::map<int, std::string> rows;
        for (int row = 1; row <= 30; ++row) {
            // Row 1 starts at B and row 26 at A; rows 27 to 30 repeat the runs of rows 1 to 4.
            // Neighbouring rows differ, which is what makes a scroll by one row visible.
            rows[row] = letters(80, static_cast<char>('A' + row % 26));
            console::locate(row, 1);
            // Without the break, a full row leaves the cursor waiting at column 80. With it, row
            // 30 would scroll the window and lose row 1. The next locate() drops the waiting
            // break.
            console::print_text(rows[row], false);
        }
        return rows;
    }
};

TEST(TextScreenSetup, DefaultPaletteHoldsTheSixteenColoursOpaque) {
    // Each entry is alpha, red, green, blue from the high byte down: index 1 is blue (0x0000AA)
    // and index 4 red (0xAA0000). The 240 entries above index 15 are zero, alpha included.
    const std::uint32_t expected[16] = {
        0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA,
        0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
        0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
    };
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(console::default_palette[i], i < 16 ? expected[i] : 0u) << "index " << i;
}

TEST(TextScreenSetup, StartupScreenIsABlankTextPage) {
    testing_support::FakeConsole fake;

    ASSERT_EQ(page_table(fake.console.screen).pages, 1u);
    EXPECT_EQ(page_table(fake.console.screen).visible, 0);
    const ScreenPage& page = *fake.console.screen.page(0);
    EXPECT_EQ(fake.console.screen.active(), &page);
    EXPECT_EQ(page.width, 640);
    EXPECT_EQ(page.height, 400);
    EXPECT_EQ(page.mode, 0);
    // 400 lines of 16-line characters make 25 rows. The scrolling window stops one row short of
    // that, at 24, as it stops at 29 of 30 in the game's mode.
    EXPECT_EQ(page.rows(), 25);
    EXPECT_EQ(page.window_top, 1);
    EXPECT_EQ(page.window_bottom, 24);
    EXPECT_EQ(page.foreground, 7u);
    EXPECT_EQ(page.background, 0u);
    EXPECT_EQ(page.pixels, std::vector<std::uint8_t>(640 * 400, 0));
    ASSERT_NE(page.palette, nullptr);
    EXPECT_EQ(*page.palette, console::default_palette);
    // The mask drops the alpha byte, which is 0xFF for this entry.
    EXPECT_EQ((*page.palette)[0] & 0xFFFFFF, 0u) << "presents black";
}

TEST(TextScreenSetup, GameModeMakesAFreshPageZeroAlone) {
    testing_support::FakeConsole fake;
    console::print_text("start-up text", true);
    // This copy of the shared pointer keeps the old palette alive after its page is gone. A use
    // count of 1 further down then means that only the test still holds it.
    const auto startup_palette = fake.console.screen.page(0)->palette;

    console::set_screen_mode(console::graphics_mode);

    const PageTable table = page_table(fake.console.screen);
    ASSERT_EQ(table.pages, 1u);
    EXPECT_EQ(table.active, 0);
    EXPECT_EQ(table.visible, 0);
    const ScreenPage& page = *fake.console.screen.page(0);
    EXPECT_EQ(page.width, 640);
    EXPECT_EQ(page.height, 480);
    EXPECT_EQ(page.bytes_per_pixel, 1);
    // A pixel takes a whole byte but only its low four bits carry colour, hence the mask of 15 and
    // one byte per pixel in the 640 * 480 buffer.
    EXPECT_EQ(page.bits_per_pixel, 4);
    EXPECT_EQ(page.colour_mask, 15u);
    EXPECT_EQ(page.mode, 12);
    EXPECT_EQ(page.foreground, 15u);
    EXPECT_EQ(page.background, 0u);
    EXPECT_EQ(page.font, &console::vga_font_8x16);
    EXPECT_EQ(page.window_top, 1);
    EXPECT_EQ(page.window_bottom, 29);
    EXPECT_EQ(page.row, 1);
    EXPECT_EQ(page.column, 1);
    EXPECT_FALSE(page.line_break_pending);
    EXPECT_EQ(page.pixels, std::vector<std::uint8_t>(640 * 480, 0));
    ASSERT_NE(page.palette, nullptr);
    EXPECT_NE(page.palette, startup_palette) << "a palette of its own";
    EXPECT_EQ(startup_palette.use_count(), 1) << "the old page's palette is discarded";
    EXPECT_EQ(*page.palette, console::default_palette);
    EXPECT_EQ(fake.console.screen.mode_change_state.load(), console::ModeChange::idle);
}

TEST_F(TextScreenTest, SameModeAgainKeepsThePage) {
    // A second page is made first, so that the test also catches a mode call that keeps the active
    // page but drops the others.
    console::copy_screen_page(0, 1);
    console::print_text("kept", false);
    const ScreenPage* before = &page();

    console::set_screen_mode(console::graphics_mode);

    EXPECT_EQ(&page(), before);
    EXPECT_EQ(page_table(console.screen).pages, 2u);
    EXPECT_EQ(screen_mismatch({{1, "kept"}}), "");
    expect_cursor(1, 5);
}

TEST_F(TextScreenTest, ModeChangeDiscardsEveryPage) {
    console::copy_screen_page(0, 1);
    // The detour through mode 0 is needed: asking for the mode already set changes nothing, so
    // page 1 would survive.
    console::set_screen_mode(0);
    console::set_screen_mode(console::graphics_mode);
    ASSERT_EQ(page_table(console.screen).pages, 1u);
    EXPECT_EQ(page().pixels, std::vector<std::uint8_t>(640 * 480, 0));
}

TEST_F(TextScreenTest, GlyphPaintsItsWholeCellAndNothingElse) {
    struct Case {
        std::uint8_t code;
        console::Glyph rows;
    };
    const Case cases[] = {
        {65, {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0, 0, 0}},
        {219,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
          0xFF}},
        {0, {}},
        {32, {}},
    };
    // Three different values, so that a pixel the glyph missed (still 9) and a pixel painted
    // outside the cell (14 or 1) can both be told from correct ones.
    constexpr std::uint8_t surround = 9, fg = 14, bg = 1;
    for (const Case& c : cases) {
        console::set_colors(7, surround);
        console::clear_screen();
        console::locate(3, 5);
        console::set_colors(fg, bg);
        // Built with a length, because code 0 in an ordinary C string would end the text and
        // nothing would be written.
        console.screen.write_text(std::string(1, static_cast<char>(c.code)), false);

        expect_cursor(3, 6, "the cursor moves one cell");
        // Row 3, column 5 starts at pixel x = 4 * 8 = 32, y = 2 * 16 = 32.
        const int x0 = 4 * 8, y0 = 2 * 16;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool in_cell = x >= x0 && x < x0 + 8 && y >= y0 && y < y0 + 16;
                std::uint8_t expected = surround;
                // The high bit is the leftmost pixel: x - x0 = 0 tests 0x80 and x - x0 = 7 tests
                // 0x01. A clear bit must give the cell's background and not the surround, which is
                // why blank codes 0 and 32 are tried too.
                if (in_cell) expected = c.rows[y - y0] & (0x80 >> (x - x0)) ? fg : bg;
                ASSERT_EQ(page().pixels[y * 640 + x], expected)
                    << "code " << int{c.code} << " at x " << x << ", y " << y;
            }
    }
}

TEST_F(TextScreenTest, ColoursApplyToLaterDrawingAndClears) {
    console::print_text("Old", false);
    console::set_colors(2, 5);
    console::print_text("New", false);

    auto text = read_page(page());
    EXPECT_EQ(text.line(1), "OldNew");
    EXPECT_EQ(text.at(1, 1).foreground, 7);
    EXPECT_EQ(text.at(1, 1).background, 0);
    EXPECT_EQ(text.at(1, 4).foreground, 2);
    EXPECT_EQ(text.at(1, 4).background, 5);

    console::clear_screen();
    // The clear repaints all 30 rows, including the text drawn earlier in other colours, and keeps
    // the current colours for the text that follows.
    EXPECT_EQ(page().pixels, std::vector<std::uint8_t>(640 * 480, 5));
    expect_cursor(1, 1);
    console::print_text("Hi", true);
    text = read_page(page());
    EXPECT_EQ(text.line(1), "Hi");
    EXPECT_EQ(text.at(1, 2).foreground, 2);
    EXPECT_EQ(text.at(1, 2).background, 5);
}

TEST_F(TextScreenTest, TextWrapsAndFitsLines) {
    struct Case {
        const char* name;
        int row, column;
        std::string text;
        bool line_break;
        bool through_print;  // print_text with its line-fit rule, else write_text
        std::map<int, std::string> rows;
        int cursor_row, cursor_column;
    };
    const std::string l80 = letters(80), l100 = letters(100), l39 = letters(39);
    // The reader gives a row's leading blanks as spaces, so a text at column 42 is expected after
    // 41 of them.
    const std::string l100_rest = l100.substr(80), l39_at_42 = std::string(41, ' ') + l39;
    const std::string l39_head = std::string(42, ' ') + l39.substr(0, 38),
                      l39_tail = l39.substr(38);
    const std::string x_at_75 = std::string(74, ' ') + "X";
    // print_text first asks whether the text fits in the row: 39 bytes at column 42 end at 80 and
    // stay, at column 43 they would end at 81 and move down. Bytes are counted, drawn or not, so
    // six bells and an X at column 75 move as well. From row 30, 80 letters stay there, the scroll
    // puts the other 20 on row 29, and the final break scrolls them to row 28.
    const Case cases[] = {
        {"80 with a break", 1, 1, l80, true, true, {{1, l80}}, 2, 1},
        {"80 without a break holds the break", 1, 1, l80, false, true, {{1, l80}}, 2, 1},
        {"100 with a break", 1, 1, l100, true, true, {{1, l80}, {2, l100_rest}}, 3, 1},
        {"100 without a break", 1, 1, l100, false, true, {{1, l80}, {2, l100_rest}}, 2, 21},
        {"39 at column 42 fits", 1, 42, l39, false, true, {{1, l39_at_42}}, 2, 1},
        {"39 at column 43 moves down", 1, 43, l39, false, true, {{2, l39}}, 2, 40},
        {"write_text: no fit", 1, 43, l39, false, false, {{1, l39_head}, {2, l39_tail}}, 2, 2},
        {"control bytes count for the fit", 1, 75, "\a\a\a\a\a\aX", false, true, {{2, "X"}}, 2, 2},
        {"six bytes still fit", 1, 75, "\a\a\a\a\aX", false, true, {{1, x_at_75}}, 1, 76},
        {"100 from row 30", 30, 1, l100, true, true, {{28, l100_rest}, {30, l80}}, 29, 1},
    };
    for (const Case& c : cases) {
        console::clear_screen();
        console::locate(c.row, c.column);
        // write_text skips the fit rule: 39 letters from column 43 put 38 on row 1 and the last on
        // row 2.
        if (c.through_print)
            console::print_text(c.text, c.line_break);
        else
            console.screen.write_text(c.text, c.line_break);
        EXPECT_EQ(screen_mismatch(c.rows), "") << c.name;
        expect_cursor(c.cursor_row, c.cursor_column, c.name);
    }
}

TEST_F(TextScreenTest, PendingBreakHoldsTheCursorAtColumn80) {
    console::locate(3, 1);
    console::print_text(letters(80), false);
    EXPECT_TRUE(page().line_break_pending);
    // The page keeps the real place, row 3 column 80, while the console reports the place where
    // the next character would go.
    EXPECT_EQ(page().row, 3);
    EXPECT_EQ(page().column, 80);
    expect_cursor(4, 1, "reports the next row");

    console::print_text("", false);
    EXPECT_TRUE(page().line_break_pending) << "an empty text without a break keeps it";

    console::print_text("", true);
    EXPECT_FALSE(page().line_break_pending);
    expect_cursor(4, 1, "one line advance, no empty row");

    // Fills row 4 and leaves a break pending. The next text must take that break before its first
    // letter, landing on row 5, and its own break then moves the cursor to row 6.
    console::print_text(letters(80), false);
    console::print_text(letters(80, 'Z'), true);
    EXPECT_EQ(screen_mismatch({{3, letters(80)}, {4, letters(80)}, {5, letters(80, 'Z')}}), "");
    expect_cursor(6, 1);
}

TEST_F(TextScreenTest, PendingBreakAtTheBottomReportsRow29) {
    for (int row : {29, 30}) {
        console::clear_screen();
        console::locate(row, 1);
        console::print_text(letters(80), false);
        // The break would scroll the window and put the cursor on row 29, so that row is reported
        // for both starting rows. Nothing has scrolled yet, and the page's own row is unchanged.
        expect_cursor(29, 1, "row " + std::to_string(row));
        EXPECT_EQ(page().row, row);
    }
}

TEST_F(TextScreenTest, PlacingTheCursorEndsAPendingBreak) {
    console::print_text(letters(80), false);
    console::locate(10, 5);
    expect_cursor(10, 5);
    // Had the pending break survived locate(), it would be carried out here and the x would land
    // on row 11 instead of row 10.
    console::print_text("x", false);
    EXPECT_EQ(screen_mismatch({{1, letters(80)}, {10, "    x"}}), "");

    console::print_text(letters(80), false);
    console::clear_screen();
    expect_cursor(1, 1, "a cleared screen starts at the top");
    console::print_text("top", false);
    EXPECT_EQ(screen_mismatch({{1, "top"}}), "");
}

// Printing a text without a break and then an empty text with one must look
// exactly like printing the text with its break, wherever it starts.
TEST(TextScreenBreaks, DeferredBreakEqualsImmediateBreak) {
    // Lengths just below, at and just above one row, one of exactly two rows, and texts ending in
    // a tab or a newline: the cases where a break may be pending, or already made, when the text
    // ends.
    const std::string texts[] = {"",           "abc",        letters(79), letters(80), letters(81),
                                 letters(100), letters(160), "\t",        "ab\n"};
    // Rows 29 and 30 make the break scroll; row 30, column 75 adds a start where longer texts do
    // not fit in the rest of the row.
    const std::pair<int, int> starts[] = {{1, 1}, {5, 30}, {29, 1}, {30, 1}, {30, 75}};
    auto run = [](const std::string& text, std::pair<int, int> start, bool deferred) {
        // Each run has its own console, so neither way of printing inherits anything from the
        // other.
        testing_support::FakeConsole fake;
        game_screen();
        console::locate(1, 1);
        // A row of Qs at the top shows whether the screen scrolled, and so whether both ways
        // scrolled equally often.
        console::print_text(letters(80, 'Q'), true);
        console::locate(start.first, start.second);
        if (deferred) {
            console::print_text(text, false);
            console::print_text("", true);
        } else {
            console::print_text(text, true);
        }
        // Printed after the break so that the place where output really continues is part of the
        // comparison, not only the reported cursor.
        console::print_text("next", false);
        return capture(fake.console.screen);
    };
    for (const auto& text : texts)
        for (auto start : starts)
            EXPECT_TRUE(run(text, start, true) == run(text, start, false))
                << "text of " << text.size() << " bytes at row " << start.first << ", column "
                << start.second;
}

TEST_F(TextScreenTest, LineBreakOnTheLastRowsScrollsTheWindowOnly) {
    for (int row : {29, 30}) {
        // The previous round left background 4. Going back to 0 keeps the letters' background
        // different from the one the freed row must take.
        console::set_colors(7, 0);
        auto rows = fill_rows();
        // Row 30 starts at pixel 29 * 16 * 640 = 296960 and runs to the end of the buffer. It is
        // copied as pixels so that a change of colour would show as well as a change of text.
        const std::vector<std::uint8_t> row30(page().pixels.begin() + 29 * 16 * 640,
                                              page().pixels.end());
        console::set_colors(7, 4);
        console::locate(row, 5);
        console::print_text("", true);

        std::map<int, std::string> expected;
        // Each row takes the text of the one below, so row 28 now holds the old row 29. Row 29 is
        // left out because it must be empty, and row 30 is outside the window.
        for (int r = 1; r <= 28; ++r) expected[r] = rows[r + 1];
        expected[30] = rows[30];
        EXPECT_EQ(screen_mismatch(expected), "") << "break on row " << row;
        expect_cursor(29, 1, "break on row " + std::to_string(row));
        // Row 29 covers the 16 pixel lines from 28 * 16. They are checked by colour, since a blank
        // row reads as empty in any background.
        const auto freed = page().pixels.begin() + 28 * 16 * 640;
        EXPECT_TRUE(std::all_of(freed, freed + 16 * 640, [](std::uint8_t p) { return p == 4; }))
            << "the freed row takes the background";
        EXPECT_TRUE(std::equal(row30.begin(), row30.end(), page().pixels.begin() + 29 * 16 * 640))
            << "row 30 untouched";
    }
}

TEST_F(TextScreenTest, TabsFillToTheNextEighthColumn) {
    struct Case {
        int column;
        std::string text;
        bool line_break;
        std::string row1, row2;
        int cursor_row, cursor_column;
    };
    const std::string xs(80, 'x');
    auto blanks = [&](int from, int count) {
        // Replaces `count` letters from column `from`, counted from 1, by spaces and keeps the row
        // 80 wide.
        return xs.substr(0, from - 1) + std::string(count, ' ') + xs.substr(from - 1 + count);
    };
    // Tab stops are at columns 9, 17 and so on. From column 3, the a goes to 3, the tab blanks 4
    // to 8 and the b goes to 9. From column 75 it blanks the six cells to the edge and the Z
    // starts row 2. At column 80 the break after the tab is the pending one, so the cursor is on
    // row 2 with or without line_break. Expected rows ending in a blank are cut, as the reader
    // drops trailing spaces.
    const Case cases[] = {
        {1, "\t", false, blanks(1, 8), xs, 1, 9},
        {8, "\t", false, blanks(8, 1), xs, 1, 9},
        {9, "\t", false, blanks(9, 8), xs, 1, 17},
        {16, "\t", false, blanks(16, 1), xs, 1, 17},
        {3, "a\tb", false, xs.substr(0, 2) + "a     b" + xs.substr(9), xs, 1, 10},
        {80, "\t", false, blanks(80, 1).substr(0, 79), xs, 2, 1},
        {80, "\t", true, blanks(80, 1).substr(0, 79), xs, 2, 1},
        {75, "\tZ", false, blanks(75, 6).substr(0, 74), "Z" + xs.substr(1), 2, 2},
    };
    for (const Case& c : cases) {
        const std::string label = "tab at column " + std::to_string(c.column);
        for (int row : {1, 2}) {
            // Both rows are full of letters beforehand, so the test sees that a tab erases the
            // cells it passes and does not just move the cursor.
            console::locate(row, 1);
            console::print_text(xs, false);
        }
        console::locate(1, c.column);
        console.screen.write_text(c.text, c.line_break);
        EXPECT_EQ(screen_mismatch({{1, c.row1}, {2, c.row2}}), "") << label;
        expect_cursor(c.cursor_row, c.cursor_column, label);
    }
}

TEST_F(TextScreenTest, ControlCharactersMoveTheCursorAndDrawNothing) {
    struct Case {
        std::string text;
        int row, column;
        bool line_break;
        int cursor_row, cursor_column;
    };
    // \r and \n each break the line, so "\r\n" moves down two rows. Moving right from column 80
    // goes to the next row at once, without a pending break: with line_break set, 5,80 becomes 6,1
    // and then 7,1. Left from column 1 goes to column 80 above. These moves stop at row 1 and row
    // 29, and on row 30 they stay within the row.
    const Case cases[] = {
        {"\n", 5, 10, false, 6, 1},           {"\r", 5, 10, false, 6, 1},
        {"\r\n", 5, 10, false, 7, 1},         {"\v", 5, 10, false, 1, 1},
        {"\a", 5, 10, false, 5, 10},          {"\a\a", 30, 80, false, 30, 80},
        {"\x1c", 5, 10, false, 5, 11},        {"\x1c", 5, 80, false, 6, 1},
        {"\x1c", 28, 80, false, 29, 1},       {"\x1c", 29, 80, false, 29, 80},
        {"\x1c", 30, 80, false, 30, 80},      {"\x1c", 30, 10, false, 30, 11},
        {"\x1d", 5, 10, false, 5, 9},         {"\x1d", 5, 1, false, 4, 80},
        {"\x1d", 29, 1, false, 28, 80},       {"\x1d", 1, 1, false, 1, 1},
        {"\x1d", 30, 1, false, 30, 1},        {"\x1e", 5, 10, false, 4, 10},
        {"\x1e", 2, 3, false, 1, 3},          {"\x1e", 1, 10, false, 1, 10},
        {"\x1e", 30, 10, false, 30, 10},      {"\x1f", 5, 10, false, 6, 10},
        {"\x1f", 28, 1, false, 29, 1},        {"\x1f", 29, 10, false, 29, 10},
        {"\x1f", 30, 10, false, 30, 10},      {"\x1c", 5, 80, true, 7, 1},
        {"\x1c\x1c\x1e", 5, 79, false, 5, 1},
    };
    const auto rows = fill_rows();
    for (const Case& c : cases) {
        std::string label = "bytes";
        // The bytes are shown as numbers because the characters themselves cannot be printed
        // legibly.
        for (char byte : c.text) label += " " + std::to_string(int{byte});
        label += " at " + std::to_string(c.row) + "," + std::to_string(c.column);
        // The fake system adds up every sleep, so each case measures only its own share: 250 ms a
        // bell, and none for the other codes.
        const auto slept_before = system.total_slept_ms();
        console::locate(c.row, c.column);
        console.screen.write_text(c.text, c.line_break);
        expect_cursor(c.cursor_row, c.cursor_column, label);
        // None of these cases scrolls, even those that break the line, so the full screen of
        // letters must come through unchanged.
        EXPECT_EQ(screen_mismatch(rows), "") << label;
        const auto bells = std::count(c.text.begin(), c.text.end(), '\a');
        EXPECT_EQ(system.total_slept_ms() - slept_before, 250 * bells) << label;
    }
}

TEST_F(TextScreenTest, FormFeedClearsInTheCurrentBackground) {
    fill_rows();
    console::set_colors(2, 5);
    console::locate(12, 40);
    // The form feed wipes the abc together with the rest, and the Z starts over at row 1, column
    // 1.
    console.screen.write_text("abc\fZ", false);
    EXPECT_EQ(screen_mismatch({{1, "Z"}}), "");
    expect_cursor(1, 2);
    // Row 30 lies outside the scrolling window, yet the form feed clears it like the others.
    EXPECT_EQ(read_page(page()).at(30, 80).background, 5);
}

TEST_F(TextScreenTest, OtherLowCodesAreDrawnAsGlyphs) {
    // Backspace (8) and escape (27) are among them: here they are pictures from the font that take
    // a cell, not commands.
    for (int code : {1, 8, 14, 27, 127}) {
        console::set_colors(3, 0);
        console::clear_screen();
        console::set_colors(14, 1);
        console.screen.write_text(std::string(1, static_cast<char>(code)), false);
        expect_cursor(1, 2, "code " + std::to_string(code));
        const console::Glyph& glyph = console::vga_font_8x16[code];
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(page().pixels[y * 640 + x], glyph[y] & (0x80 >> x) ? 14 : 1)
                    << "code " << code << " at " << x << "," << y;
    }
}

TEST_F(TextScreenTest, PageCopyMakesPageOneAndKeepsCursors) {
    console::set_colors(2, 0);
    console::print_text("snapshot", false);
    console::copy_screen_page(0, 1);

    ASSERT_EQ(page_table(console.screen).pages, 2u);
    const ScreenPage& copy = *console.screen.page(1);
    EXPECT_EQ(copy.width, 640);
    EXPECT_EQ(copy.height, 480);
    EXPECT_EQ(copy.mode, 12);
    EXPECT_EQ(copy.font, &console::vga_font_8x16);
    // The new page starts with the mode's own colours and cursor, 15 on 0 at row 1, column 1,
    // although page 0 is using colour 2 and its cursor is further along. Only the pixels and the
    // palette come from the source.
    EXPECT_EQ(copy.foreground, 15u);
    EXPECT_EQ(copy.background, 0u);
    EXPECT_EQ(copy.row, 1);
    EXPECT_EQ(copy.column, 1);
    EXPECT_EQ(copy.window_top, 1);
    EXPECT_EQ(copy.window_bottom, 29);
    EXPECT_EQ(copy.palette, page().palette) << "shares page 0's palette";
    EXPECT_EQ(copy.pixels, page().pixels);
    EXPECT_EQ(page_table(console.screen).active, 0);
    EXPECT_EQ(page_table(console.screen).visible, 0);

    // Changes page 0 after the snapshot. Copying back must remove both additions but leave the
    // cursor after "second line", whose 11 letters end before column 12.
    console::print_text(" and more", true);
    console::print_text("second line", false);
    console::copy_screen_page(1, 0);
    EXPECT_EQ(screen_mismatch({{1, "snapshot"}}), "");
    expect_cursor(2, 12, "the copy does not restore the cursor");
    EXPECT_EQ(page().foreground, 2u);

    // Page 3 does not exist yet, so the table grows to four entries. Page 2, skipped on the way,
    // stays without a page.
    console::copy_screen_page(3, 3);
    ASSERT_EQ(page_table(console.screen).pages, 4u);
    EXPECT_EQ(console.screen.page(2), nullptr);
    EXPECT_EQ(console.screen.page(3)->pixels, std::vector<std::uint8_t>(640 * 480, 0))
        << "a page copied onto itself is only made";
}

// Where the player reads on: after the last text, before its line break. A
// formatted number leaves it, so at the prompt it follows the line typed and
// not the night clock drawn after it, as the command entry draws each frame.
TEST_F(TextScreenTest, TheReadingPlaceFollowsTheTextAndNotTheClock) {
    using console::CellPosition;
    console::locate(22, 1);
    console::print_text("> ", false);
    EXPECT_EQ(page().reading, (CellPosition{22, 3}));
    // Page 1 now holds the prompt without clock or typing, and each round below starts by copying
    // it back.
    console::copy_screen_page(0, 1);
    for (const std::string typed : {"", "GO N"}) {
        SCOPED_TRACE(typed);
        console::copy_screen_page(1, 0);
        console::locate(22, 3);
        console::print_text(typed, true);
        // The clock is drawn last and with a line break, so it leaves the cursor at row 3, column
        // 1. The reading place must still be on row 22, four columns further on for "GO N" than
        // for nothing typed.
        console::locate(2, 32);
        console::print_formatted(" ###:##.###", {9.0f, 59.5f}, true);
        EXPECT_EQ(page().reading, (CellPosition{22, static_cast<std::int16_t>(3 + typed.size())}));
        expect_cursor(3, 1, "the cursor itself is under the clock");
    }
    // A text that wraps ends on its last row.
    console::locate(10, 1);
    // 80 letters fill row 10 and 5 go to row 11, so the reading place is column 6. The break that
    // follows does not move it.
    console::print_text(letters(85), true);
    EXPECT_EQ(page().reading, (CellPosition{11, 6}));
    // The rows scrolled up carry it along, clock or not.
    console::locate(29, 1);
    console::print_text("last", false);
    // The break on row 29 scrolls the window. The reading place was after "last" at row 29, column
    // 5, and must go up with its text to row 28.
    console::print_formatted(" ###", {7.0f}, true);
    EXPECT_EQ(page().reading, (CellPosition{28, 5}));
    console::clear_screen();
    EXPECT_EQ(page().reading, (CellPosition{1, 1}));
}

// A formatted number's cells are marked as a readout, and only while they
// hold it: text written over them, a clear or the snapshot copied back
// decide again, so a text read aloud leaves out the clock and nothing else.
TEST_F(TextScreenTest, OnlyCellsLastWrittenAsAFormattedNumberAreReadouts) {
    // One character for each of the first 44 columns, so that a whole row of marks can be compared
    // and read at a glance.
    const auto readouts = [&](int row) {
        std::string marks;
        for (int column = 1; column <= 44; ++column)
            marks += page().cell(row, column).readout ? 'r' : '.';
        return marks;
    };
    const std::string none(44, '.');
    // The format " ###:##.###" is 11 characters wide, so from column 32 it marks columns 32 to 42.
    const std::string clock = std::string(31, '.') + std::string(11, 'r') + "..";
    console::locate(2, 1);
    console::print_text("Header", false);
    console::copy_screen_page(0, 1);
    console::locate(2, 32);
    console::print_formatted(" ###:##.###", {9.0f, 59.5f}, true);
    EXPECT_EQ(readouts(2), clock) << "the clock's field, its spaces included";
    EXPECT_EQ(page().cell(2, 1).code, 'H');
    // Two letters at columns 40 and 41 take the mark from those cells alone: 32 to 39 and 42 keep
    // it.
    console::locate(2, 40);
    console::print_text("ab", false);
    EXPECT_EQ(readouts(2), std::string(31, '.') + std::string(8, 'r') + "..r..")
        << "text over a readout is text";
    console::copy_screen_page(0, 3);
    EXPECT_EQ(console.screen.page(3)->cell(2, 32).readout, true) << "a copy keeps the marks";
    console::copy_screen_page(1, 0);
    EXPECT_EQ(readouts(2), none) << "the snapshot from before the clock";
    console::locate(2, 32);
    // Puts marks on the page again, since the copy just removed them and the clear would otherwise
    // have nothing to take away.
    console::print_formatted(" ###:##.###", {9.0f, 58.0f}, true);
    console::clear_screen();
    EXPECT_EQ(readouts(2), none);
}

// Each bad call raises error 5 and leaves every page, colour and cursor as it was.
TEST(TextScreenErrors, BadArgumentsChangeNothing) {
    auto odd_page_1 = [](std::function<void(ScreenPage&)> change) {
        // The change is captured by value because the parameter is gone once odd_page_1 returns,
        // long before the setup is run.
        return [change](console::TextScreen& screen) {
            console::copy_screen_page(0, 1);
            change(*screen.page(1));
        };
    };
    struct Case {
        const char* name;
        // Left empty for calls that need no preparation, so it must be tested before it is called:
        // an empty std::function throws.
        std::function<void(console::TextScreen&)> setup;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"locate(31, 1)", {}, [] { console::locate(31, 1); }},
        {"locate(0, 1)", {}, [] { console::locate(0, 1); }},
        {"locate(1, 0)", {}, [] { console::locate(1, 0); }},
        {"locate(1, 81)", {}, [] { console::locate(1, 81); }},
        {"locate(30, 81)", {}, [] { console::locate(30, 81); }},
        {"set_colors(16, 0)", {}, [] { console::set_colors(16, 0); }},
        {"set_colors(7, 16)", {}, [] { console::set_colors(7, 16); }},
        {"set_colors(-1, 0)", {}, [] { console::set_colors(static_cast<std::uint32_t>(-1), 0); }},
        {"set_screen_mode(3)", {}, [] { console::set_screen_mode(3); }},
        {"set_screen_mode(6)", {}, [] { console::set_screen_mode(6); }},
        {"set_screen_mode(14)", {}, [] { console::set_screen_mode(14); }},
        {"set_screen_mode(-1)", {}, [] { console::set_screen_mode(-1); }},
        {"copy_screen_page(-1, 0)", {}, [] { console::copy_screen_page(-1, 0); }},
        {"copy_screen_page(0, 8)", {}, [] { console::copy_screen_page(0, 8); }},
        {"copy onto a narrower page", odd_page_1([](ScreenPage& p) {
             p.width = 320;
             // The buffer is resized along with the width so that the altered page stays
             // consistent in itself and only the difference between the two pages can cause the
             // error.
             p.pixels.assign(320 * 480, 3);
         }),
         [] { console::copy_screen_page(0, 1); }},
        {"copy onto a shorter page", odd_page_1([](ScreenPage& p) {
             // Here the altered page is the source: its 400 lines are refused by page 0, which has
             // 480.
             p.height = 400;
             p.pixels.assign(640 * 400, 3);
         }),
         [] { console::copy_screen_page(1, 0); }},
        {"copy onto a page of fewer colours", odd_page_1([](ScreenPage& p) { p.colour_mask = 3; }),
         [] { console::copy_screen_page(0, 1); }},
        {"copy onto two bytes a pixel", odd_page_1([](ScreenPage& p) { p.bytes_per_pixel = 2; }),
         [] { console::copy_screen_page(0, 1); }},
    };
    for (const Case& c : cases) {
        // Each case needs a new console, since a pending error silences every later operation and
        // the next bad call would prove nothing.
        testing_support::FakeConsole fake;
        game_screen();
        // Colours, text and cursor are moved off their starting values, so that an operation which
        // resets them before failing is noticed.
        console::set_colors(2, 1);
        console::print_text("before the error", false);
        console::locate(5, 10);
        if (c.setup) c.setup(fake.console.screen);
        // Taken after the setup, so the page it adds or alters counts as part of the state to be
        // kept.
        const ScreenState before = capture(fake.console.screen);

        c.call();

        EXPECT_EQ(fake.console.error.error_number, error_illegal_function_call) << c.name;
        EXPECT_TRUE(capture(fake.console.screen) == before) << c.name;
    }
}

TEST(TextScreenErrors, CopyOntoMoreColoursIsAllowed) {
    testing_support::FakeConsole fake;
    game_screen();
    console::copy_screen_page(0, 1);
    // A mask of 3 allows colours 0 to 3, all of which exist under page 0's mask of 15. The
    // opposite direction is refused with error 5.
    fake.console.screen.page(1)->colour_mask = 3;
    fake.console.screen.page(1)->pixels.assign(640 * 480, 2);
    console::copy_screen_page(1, 0);
    EXPECT_EQ(fake.console.error.error_number, 0u);
    EXPECT_EQ(fake.console.screen.page(0)->pixels, std::vector<std::uint8_t>(640 * 480, 2));
}

TEST(TextScreenErrors, PendingErrorSilencesEveryOperation) {
    testing_support::FakeConsole fake;
    game_screen();
    console::print_text("before", false);
    // Row 0 is out of range and raises the error that then stays pending for the whole list below.
    console::locate(0, 1);
    ASSERT_EQ(fake.console.error.error_number, error_illegal_function_call);
    const ScreenState before = capture(fake.console.screen);

    // write_text is called on the screen directly as well, to show that it heeds the error without
    // print_text in front of it. The closing locate(0, 0) is a bad call itself and must add
    // nothing.
    const std::function<void()> operations[] = {
        [] { console::set_screen_mode(0); },
        [] { console::set_colors(1, 2); },
        [] { console::clear_screen(); },
        [] { console::print_text("after", true); },
        [&fake] { fake.console.screen.write_text("after", true); },
        [] { console::locate(3, 3); },
        [] { console::copy_screen_page(0, 1); },
        [] { console::locate(0, 0); },
    };
    for (const auto& operation : operations) operation();

    EXPECT_TRUE(capture(fake.console.screen) == before);
    EXPECT_EQ(fake.console.error.error_number, error_illegal_function_call);
    EXPECT_EQ(console::cursor_row(), 1) << "the cursor can still be asked";
    EXPECT_EQ(console::cursor_column(), 7);
}

TEST(TextScreenModeChange, WaitsForTheFrameBuilderWithoutHoldingThePages) {
    testing_support::FakeConsole fake;
    // Makes the mode change ask for a pause: the program sets `requested`, the builder answers
    // `builder_paused`, and the state is `idle` again once the pages are replaced.
    fake.console.life.frame_building_enabled = true;
    auto& state = fake.console.screen.mode_change_state;

    bool saw_request = false, pages_free = false, old_page_kept = false;
    std::thread builder([&] {
        saw_request = wait_until([&] { return state.load() == console::ModeChange::requested; });
        // try_lock reports a held lock instead of waiting for it. With lock(), a program that held
        // the pages while waiting would leave both threads stuck.
        if (fake.console.screen.page_lock.try_lock()) {
            pages_free = true;
            old_page_kept = fake.console.screen.page(0)->mode == 0;
            fake.console.screen.page_lock.unlock();
        }
        // Answered whatever the checks above found, or the program would go on waiting. The state
        // is set before the wake-up so that the woken program finds it changed.
        state = console::ModeChange::builder_paused;
        fake.console.life.program_wakeup.notify();
    });
    console::set_screen_mode(console::graphics_mode);
    // The flags are plain bools written by the other thread, so they may be read only after this
    // join.
    builder.join();

    EXPECT_TRUE(saw_request);
    EXPECT_TRUE(pages_free) << "the wait must not hold the page lock";
    EXPECT_TRUE(old_page_kept) << "pages replaced before the builder paused";
    EXPECT_EQ(fake.console.screen.page(0)->mode, 12);
    EXPECT_EQ(state.load(), console::ModeChange::idle);
}

TEST(TextScreenModeChange, StopWhileWaitingParksTheProgram) {
    testing_support::FakeConsole fake;
    fake.console.life.frame_building_enabled = true;
    // No builder thread exists to answer, so only the stop can end the wait. The fake reports the
    // parked program as an exception, which lets the test go on.
    fake.console.life.exiting = true;

    EXPECT_THROW(console::set_screen_mode(console::graphics_mode), testing_support::ProgramParked);
    EXPECT_TRUE(fake.console.life.program_parked);
    EXPECT_EQ(fake.console.screen.page(0)->mode, 0) << "the old page stays";
}

TEST(TextScreenModeChange, NoHandShakeWhenNobodyBuildsFrames) {
    for (bool manual : {true, false}) {
        testing_support::FakeConsole fake;
        // Two separate reasons for no pause: in the first round building is enabled but the
        // display is in manual mode, in the second it is not enabled at all.
        fake.console.life.frame_building_enabled = manual;
        if (manual) fake.console.life.display_mode = console::DisplayMode::manual;
        auto& state = fake.console.screen.mode_change_state;
        // Answers a wrong hand-shake so that the test fails instead of hanging.
        std::atomic<bool> changed{false};
        bool asked = false;
        std::thread watchdog([&] {
            // The wait ends on a request or on the finished mode change, and the second test of
            // `changed` tells which. A program that did ask is held up in set_screen_mode, so
            // `changed` is still false at that point.
            asked = wait_until([&] {
                        return changed.load() || state.load() == console::ModeChange::requested;
                    }) &&
                    !changed.load();
            if (asked) {
                state = console::ModeChange::builder_paused;
                fake.console.life.program_wakeup.notify();
            }
        });
        console::set_screen_mode(console::graphics_mode);
        // Lets the watchdog finish at once when no request came, instead of running into its time
        // limit.
        changed = true;
        watchdog.join();

        const char* label = manual ? "manual" : "not enabled";
        EXPECT_FALSE(asked) << label;
        EXPECT_EQ(fake.console.screen.page(0)->mode, 12) << label;
        EXPECT_EQ(state.load(), console::ModeChange::idle) << label;
    }
}

// The bell's sleep must leave the pages to the frame builder.
class BellProbe : public FakeSystem {
public:
    void sleep_ms(std::int64_t ms) override {
        // The attempt is made from another thread because it stands for the frame builder; the
        // sleeping thread is the one that might hold the lock. The join makes the plain counter
        // readable afterwards.
        std::thread other([this] {
            console::Mutex& lock = *page_lock;
            if (lock.try_lock()) {
                lock.unlock();
                ++free_sleeps;
            }
        });
        other.join();
        // The base class still adds up the time, which the test checks too.
        FakeSystem::sleep_ms(ms);
    }
    int free_sleeps = 0;
    // Must be set before the first bell, as sleep_ms uses it without a check. The test can do so
    // only once the console that owns the lock exists.
    console::Mutex* page_lock = nullptr;
};

TEST(TextScreenBell, SleepsWithoutHoldingThePages) {
    testing_support::ConsoleOn<BellProbe> fake;
    fake.system.page_lock = &fake.console.screen.page_lock;
    game_screen();
    console::print_text("ring\a\a", false);
    // Both bells must find the lock free, one sleep each. They take no column, so the cursor
    // stands right after the four letters of "ring".
    EXPECT_EQ(fake.system.free_sleeps, 2);
    EXPECT_EQ(fake.system.total_slept_ms(), 500);
    EXPECT_EQ(console::cursor_column(), 5);
}

// A frame builder copies the visible page under page_lock while the program
// prints, scrolls, copies pages and changes mode: every copy must show whole
// lines only, never a line half drawn or a page half replaced.
TEST(TextScreenThreads, ReaderUnderThePageLockSeesWholeLines) {
    testing_support::FakeConsole fake;
    game_screen();

    std::atomic<bool> done{false};
    std::atomic<int> snapshots{0};
    std::vector<std::string> torn;
    std::thread reader([&] {
        while (!done.load()) {
            std::vector<std::uint8_t> pixels;
            int width = 0, height = 0;
            console::Palette palette{};
            {
                // Only the copying is done under the lock. Reading the text back takes longer and
                // works on the copies, so the program can print meanwhile.
                console::MutexLock held(fake.console.screen.page_lock);
                // A mode change can replace this page as soon as the lock is released, so the
                // pointer is not used beyond the block.
                const ScreenPage* page = fake.console.screen.visible();
                pixels = page->pixels;
                width = page->width;
                height = page->height;
                palette = *page->palette;
            }
            ++snapshots;
            const auto text = testing_support::read_screen(pixels, width, height);
            // The row count comes from the copy, as it changes with the mode: 25 rows in mode 0
            // and 30 in the game's.
            for (int row = 1; row <= static_cast<int>(text.cells.size()); ++row) {
                const std::string line = text.line(row);
                // Every printed line is one letter 80 times, so a row must be empty or equal to
                // its first letter repeated; a mixture means a half-drawn row. At most five
                // findings are kept.
                if (!line.empty() && line != std::string(80, line[0]) && torn.size() < 5)
                    torn.push_back("row " + std::to_string(row) + ": " + line);
            }
            if (palette != console::default_palette && torn.size() < 5) torn.push_back("palette");
        }
    });

    // Each batch of work starts only once the reader has taken a fresh copy,
    // so copying and printing really overlap.
    bool overlapped = true;
    for (int i = 0; i < 400; ++i) {
        if (i % 50 == 0) {
            const int seen = snapshots.load();
            // The wait stands before `&& overlapped`, so it is still carried out after an earlier
            // one has failed.
            overlapped = wait_until([&] { return snapshots.load() > seen; }) && overlapped;
        }
        console::print_text(std::string(80, static_cast<char>('A' + i % 26)), true);
        if (i % 50 == 10) console::copy_screen_page(0, 1);
        // Page 1 was made 20 lines earlier in the same mode, since the mode changes only at every
        // hundredth line. The sizes therefore match and no error arises that would silence the
        // rest of the printing.
        if (i % 50 == 30) console::copy_screen_page(1, 0);
        if (i % 100 == 99) console::set_screen_mode(i % 200 == 99 ? 0 : console::graphics_mode);
    }
    done = true;
    // `torn` has no lock of its own and may be read only once the reader has ended.
    reader.join();

    EXPECT_TRUE(overlapped);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(torn.empty()) << torn.front();
}

}  // namespace

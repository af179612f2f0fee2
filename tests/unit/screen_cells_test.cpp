#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_system.h"

namespace {

using console::ScreenPage;
using testing_support::FakeSystem;

// The page drawn again from its cells alone. Every cell tells exactly what
// its pixels show, so this equals the page's pixels whatever was done to it.
std::vector<std::uint8_t> pixels_from_cells(ScreenPage& page) {
    // Starts at zero and is filled cell by cell, so a pixel outside the whole cells would stay 0
    // and be compared as such.
    std::vector<std::uint8_t> pixels(page.pixels.size());
    for (int row = 1; row <= page.rows(); ++row) {
        for (int column = 1; column <= page.columns(); ++column) {
            const console::Cell cell = page.cell(row, column);
            const console::Glyph& glyph = (*page.font)[cell.code];
            for (int y = 0; y < console::cell_height; ++y) {
                for (int x = 0; x < console::cell_width; ++x) {
                    // Rows and columns lose their 1 before scaling. With cells 8 wide and 16 high
                    // on a page 640 wide, row 2, column 3 starts at 16 * 640 + 16 = 10256.
                    const std::size_t at =
                        static_cast<std::size_t>((row - 1) * console::cell_height + y) *
                            page.width +
                        (column - 1) * console::cell_width + x;
                    // The high bit of a glyph byte is the leftmost pixel, so x = 0 tests 0x80 and
                    // x = 7 tests 0x01.
                    pixels[at] = glyph[y] & (0x80 >> x) ? cell.foreground : cell.background;
                }
            }
        }
    }
    return pixels;
}

// The first cell whose pixels disagree with its record, as "row,column".
std::string first_disagreement(ScreenPage& page) {
    // The scan goes by pixel lines, not by cells: a fault in the top line of column 5 is named
    // before one lower down in column 1 of the same row. An empty result means that all pixels
    // agree.
    const std::vector<std::uint8_t> drawn = pixels_from_cells(page);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i] == page.pixels[i]) continue;
        const std::size_t y = i / page.width, x = i % page.width;
        // The reverse of the index sum above: with the same sizes, pixel 10256 gives y = 16 and x
        // = 16, which is reported as "2,3".
        return std::to_string(y / console::cell_height + 1) + "," +
               std::to_string(x / console::cell_width + 1);
    }
    return {};
}

class ScreenCellsTest : public testing_support::ConsoleTest {
protected:
    void SetUp() override {
        // The colours are set before the clear because the clear fills with them. Every test of
        // the fixture thus starts from cells of code 0, foreground 7 and background 1, which the
        // page copy test relies on.
        console.screen.set_screen_mode(console::graphics_mode);
        console.screen.set_colors(7, 1);
        console.screen.clear_screen();
    }
    ScreenPage& page(int number = 0) { return *console.screen.page(number); }
};

TEST(ScreenCells, StartupAndGameModePagesAreBlankCells) {
    testing_support::FakeConsole fake;
    EXPECT_EQ(fake.console.screen.page(0)->cells.size(), 80u * 25);
    fake.console.screen.set_screen_mode(console::graphics_mode);
    ScreenPage& page = *fake.console.screen.page(0);
    EXPECT_EQ(page.cells, std::vector<console::Cell>(80 * 30, console::Cell{}));
}

// Each step, and the whole series, keeps every cell equal to its pixels;
// the named cells show that the records moved, not only that they agree.
TEST_F(ScreenCellsTest, CellsFollowTheTextScrollsClearsAndCopies) {
    struct Step {
        const char* what;
        void (*run)(console::TextScreen& screen);
    };
    // The steps run in order on one screen and each inherits what the earlier ones left. The
    // lambdas capture nothing, which lets them convert to the plain function pointer in Step.
    const Step steps[] = {
        {"text in colours",
         [](console::TextScreen& screen) {
             screen.set_colors(14, 4);
             screen.print_text("Lamp\x01\x7f\xdb", true);
         }},
        {"tab and wrap",
         [](console::TextScreen& screen) { screen.write_text("\t" + std::string(90, 'w'), true); }},
        {"scroll of the window",
         [](console::TextScreen& screen) {
             // Row 29 is the last row that scrolls, so the line end after "bottom" already moves
             // the window up, and the empty line moves it again.
             screen.locate(29, 1);
             screen.set_colors(10, 2);
             screen.print_text("bottom", true);
             screen.print_text("", true);
         }},
        {"row 30 by itself",
         [](console::TextScreen& screen) {
             // Five characters from column 75 end in column 79, so the text stays clear of the
             // last column.
             screen.locate(30, 75);
             screen.write_text("edge!", false);
         }},
        {"page copy out and back",
         [](console::TextScreen& screen) {
             screen.copy_screen_page(0, 1);
             screen.set_colors(15, 0);
             screen.clear_screen();
             screen.print_text("changed", false);
             screen.copy_screen_page(1, 0);
         }},
        {"form feed in another background",
         [](console::TextScreen& screen) {
             // The new colours come before the form feed, which clears with them and sends the
             // cursor home: the 'a' of "after" lands in row 1, column 1, and row 2 is blank on
             // background 5.
             screen.set_colors(3, 5);
             screen.write_text("\x0c", false);
             screen.print_text("after", false);
         }},
    };
    for (const Step& step : steps) {
        step.run(console.screen);
        EXPECT_EQ(first_disagreement(page()), "") << step.what;
    }
    EXPECT_EQ(page().cell(1, 1), (console::Cell{'a', 3, 5}));
    EXPECT_EQ(page().cell(2, 1), (console::Cell{0, 3, 5}));
}

TEST_F(ScreenCellsTest, ScrollMovesTheRecordsUpAndBlanksTheLastWindowRow) {
    // Gives each row its own letter and colour: row 1 gets 'A' in colour 1, row 30 gets '^' in
    // colour 30 % 16 = 14. Row 16 gets 'P' in colour 0 on 0, which no pixel can show, so only the
    // record proves that it moved. No text ends its line, so nothing scrolls yet.
    for (int row = 1; row <= 30; ++row) {
        console.screen.locate(row, 1);
        console.screen.set_colors(static_cast<std::uint32_t>(row % 16), 0);
        console.screen.print_text(std::string(1, static_cast<char>('@' + row)), false);
    }
    console.screen.set_colors(7, 6);
    console.screen.locate(29, 2);
    console.screen.print_text("", true);
    for (int row = 1; row <= 28; ++row)
        EXPECT_EQ(page().cell(row, 1),
                  (console::Cell{static_cast<std::uint8_t>('@' + row + 1),
                                 static_cast<std::uint8_t>((row + 1) % 16), 0}))
            << "row " << row;
    EXPECT_EQ(page().cell(29, 1), (console::Cell{0, 7, 6})) << "freed row in the background";
    EXPECT_EQ(page().cell(30, 1), (console::Cell{'^', 14, 0})) << "row 30 stays";
    EXPECT_EQ(first_disagreement(page()), "");
}

TEST_F(ScreenCellsTest, PageCopyCarriesTheCellsBothWays) {
    console.screen.print_text("snapshot", false);
    console.screen.copy_screen_page(0, 1);
    EXPECT_EQ(page(1).cells, page(0).cells);
    console.screen.print_text(" typed", false);
    // "snapshot" fills columns 1 to 8 and the space column 9, so the 't' is in column 10. This
    // also shows that copying the page away left the cursor where it was.
    EXPECT_EQ(page(0).cell(1, 10).code, 't');
    console.screen.copy_screen_page(1, 0);
    EXPECT_EQ(page(0).cell(1, 10), (console::Cell{0, 7, 1})) << "the restore takes the record too";
    EXPECT_EQ(first_disagreement(page(0)), "");
}

// One of the output operations, chosen at random: a text of any codes, a
// change of colours, a cursor move, or a page copy.
void random_output(std::mt19937& random, console::TextScreen& screen) {
    switch (random() % 6) {
        case 0:
            screen.set_colors(random() % 16, random() % 16);
            break;
        case 1:
            screen.locate(static_cast<std::int32_t>(1 + random() % 30),
                          static_cast<std::int32_t>(1 + random() % 80));
            break;
        case 2:
            screen.copy_screen_page(static_cast<std::int32_t>(random() % 2),
                                    static_cast<std::int32_t>(random() % 2));
            break;
        default: {
            std::string text(random() % 120, ' ');
            for (char& c : text) {
                c = static_cast<char>(random() % 256);
                if (c == 7) c = 'b';  // the bell only sleeps
            }
            screen.write_text(text, random() % 2 == 0);
        }
    }
}

// Any mix of the output operations keeps the records true.
TEST_F(ScreenCellsTest, RandomOutputKeepsEveryCellTrue) {
    std::mt19937 random(1437);
    for (int step = 0; step < 400; ++step) {
        random_output(random, console.screen);
        // Failed calls (none here should fail) would silence the rest.
        ASSERT_EQ(console.error.error_number, 0u) << "step " << step;
        ASSERT_EQ(first_disagreement(page()), "") << "step " << step;
    }
}

// A terminal's screen keeps no pixels, and the same output leaves it with
// the same cells, scrolled, copied and cleared alike, and the same place
// read on, as the screen the window draws from.
TEST_F(ScreenCellsTest, ACellsOnlyScreenKeepsTheSameCellsWithoutPixels) {
    console::Lifecycle life;
    console::PendingError error{life, system};
    console::TextScreen cells_only{life, error, system};
    cells_only.keep_cells_only();
    cells_only.make_startup_screen();
    cells_only.set_screen_mode(console::graphics_mode);
    cells_only.set_colors(7, 1);
    cells_only.clear_screen();
    std::mt19937 random(808);
    for (int step = 0; step < 400; ++step) {
        std::mt19937 same = random;
        random_output(random, console.screen);
        random_output(same, cells_only);
        if (step % 50 == 49) {
            console.screen.clear_screen();
            cells_only.clear_screen();
        }
        ASSERT_EQ(error.error_number, console.error.error_number) << "step " << step;
        for (int number = 0; number < 2; ++number) {
            const ScreenPage* page = cells_only.page(number);
            ASSERT_EQ(page == nullptr, console.screen.page(number) == nullptr) << "step " << step;
            if (page == nullptr) continue;
            EXPECT_TRUE(page->pixels.empty()) << "page " << number << ", step " << step;
            ASSERT_EQ(page->cells, console.screen.page(number)->cells)
                << "page " << number << ", step " << step;
            ASSERT_EQ(page->reading, console.screen.page(number)->reading)
                << "page " << number << ", step " << step;
        }
    }
    EXPECT_FALSE(console.screen.page(0)->pixels.empty()) << "the window's screen keeps its pixels";
}

// A copy moves only the rows that differ when it can (a restore from an
// unchanged snapshot); whatever was written on either page in between, and
// on which page, the copy must equal its source in every pixel and cell.
TEST_F(ScreenCellsTest, EveryCopyEqualsItsSourceWhateverWasWrittenBetween) {
    std::mt19937 random(2026);
    int copies = 0;
    for (int step = 0; step < 600; ++step) {
        auto& screen = console.screen;
        switch (random() % 7) {
            case 0: {
                // Only a page that exists: the game writes to no other.
                const auto number = static_cast<int>(random() % 3);
                console::MutexLock hold(screen.page_lock);
                if (screen.page(number) != nullptr) screen.active_page = number;
                break;
            }
            case 1:
                screen.locate(static_cast<std::int32_t>(1 + random() % 30),
                              static_cast<std::int32_t>(1 + random() % 80));
                break;
            case 2:
                if (random() % 4 == 0) screen.clear_screen();
                break;
            case 3:
            case 4: {
                const auto from = static_cast<std::int32_t>(random() % 3);
                const auto to = random() % 2 == 0 ? 0 : static_cast<std::int32_t>(random() % 3);
                screen.copy_screen_page(from, to);
                ++copies;
                ASSERT_EQ(page(to).pixels, page(from).pixels) << "step " << step;
                ASSERT_EQ(page(to).cells, page(from).cells) << "step " << step;
                break;
            }
            default: {
                screen.set_colors(random() % 16, random() % 16);
                std::string text(random() % 100, ' ');
                for (char& c : text) c = static_cast<char>(' ' + random() % 95);
                screen.print_text(text, random() % 3 == 0);
            }
        }
        ASSERT_EQ(console.error.error_number, 0u) << "step " << step;
    }
    EXPECT_GT(copies, 100);
}

}  // namespace

#include "console/terminal/terminal_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_queue.h"

namespace {

const console::DialogRequest question{"Unhandled Error #5",
                                      "Line:12\nIllegal function call\nContinue?",
                                      console::DialogButtons::yes_no};
const console::Cell screen_cell{'x', 7, 0};

struct Screen {
    int rows, columns;
    std::vector<console::Cell> cells =
        std::vector<console::Cell>(static_cast<std::size_t>(rows * columns), screen_cell);

    const console::Cell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
    std::string row_text(int row) const {
        std::string text;
        for (int column = 0; column < columns; ++column)
            text.push_back(static_cast<char>(at(row, column).code));
        return text;
    }
};

// A row inside the frame: its edges and the box's row between them.
std::string framed(const std::string& text) {
    return "\xBA " + text + std::string(30 - 1 - text.size(), ' ') + "\xBA";
}

// The box stands in the middle of the screen with its caption, text and
// buttons, its outer cells drawn as a frame, and covers nothing outside it.
TEST(TerminalDialog, DrawsTheBoxFramedOverTheScreen) {
    console::DialogBox box(question);
    Screen screen{30, 80};
    console::draw_dialog_over(box, screen.cells, screen.rows, screen.columns);
    // Eight rows (the caption, a blank row, three lines, a blank row, the
    // buttons, a blank row) of 32 columns, centred.
    const int top = (30 - 8) / 2, left = (80 - 32) / 2;
    EXPECT_EQ(screen.row_text(top).substr(left, 32),
              "\xC9 Unhandled Error #5 " + std::string(10, '\xCD') + "\xBB")
        << "the caption where the window's box has it, a blank on either side";
    EXPECT_EQ(screen.row_text(top + 1).substr(left, 32), framed(""));
    EXPECT_EQ(screen.row_text(top + 2).substr(left, 32), framed("Line:12"));
    EXPECT_EQ(screen.row_text(top + 3).substr(left, 32), framed("Illegal function call"));
    EXPECT_EQ(screen.row_text(top + 4).substr(left, 32), framed("Continue?"));
    EXPECT_EQ(screen.row_text(top + 6).substr(left, 32), framed("        Yes       No"));
    EXPECT_EQ(screen.row_text(top + 7).substr(left, 32), "\xC8" + std::string(30, '\xCD') + "\xBC");
    // The box's colours, the frame's too: the top edge is the caption bar.
    EXPECT_EQ(screen.at(top, left).background, 1);
    EXPECT_EQ(screen.at(top, left + 31).foreground, 15);
    EXPECT_EQ(screen.at(top + 3, left).background, 7);
    EXPECT_EQ(screen.at(top + 7, left + 5).background, 7);
    EXPECT_EQ(screen.at(top + 6, left + 7).background, 1) << "the chosen button stands out";
    EXPECT_EQ(screen.at(top + 6, left + 17).background, 15);
    EXPECT_EQ(screen.row_text(top - 1), std::string(80, 'x'));
    EXPECT_EQ(screen.row_text(top + 8), std::string(80, 'x'));
    EXPECT_EQ(screen.row_text(top + 3).substr(0, left), std::string(left, 'x'));
    EXPECT_EQ(screen.row_text(top + 3).substr(left + 32), std::string(80 - left - 32, 'x'));

    box.press(console::key::tab);
    console::draw_dialog_over(box, screen.cells, screen.rows, screen.columns);
    EXPECT_EQ(screen.at(top + 6, left + 7).background, 15);
    EXPECT_EQ(screen.at(top + 6, left + 17).background, 1) << "the highlight moved";
}

// A caption that fills the top row leaves no edge but the corners.
TEST(TerminalDialog, ALongCaptionMeetsTheCorners) {
    const std::string caption(30, 'c');
    console::DialogBox box({caption, "b", console::DialogButtons::ok});
    Screen screen{30, 80};
    console::draw_dialog_over(box, screen.cells, screen.rows, screen.columns);
    const int top = (30 - 6) / 2, left = (80 - 34) / 2;
    EXPECT_EQ(screen.row_text(top).substr(left, 34), "\xC9 " + caption + " \xBB");
}

// On a screen narrower or lower than the box, the box is cut off, never
// written beyond the screen.
TEST(TerminalDialog, ABoxLargerThanTheScreenIsCutOff) {
    console::DialogBox box({"A", std::string(60, 'w'), console::DialogButtons::ok});
    Screen screen{4, 40};
    console::draw_dialog_over(box, screen.cells, screen.rows, screen.columns);
    EXPECT_EQ(screen.row_text(0), "\xC9 A " + std::string(36, '\xCD'));
    EXPECT_EQ(screen.row_text(2), "\xBA " + std::string(38, 'w'));
    EXPECT_EQ(screen.cells.size(), 160u);
}

}  // namespace

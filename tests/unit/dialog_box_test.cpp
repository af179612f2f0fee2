/*
 * Checks a dialog box without any screen: a box is built from a request, and its cells, size and
 * answers are read back. Keys go in through press(), which either gives an answer or may move the
 * chosen button, and the colours of the button row show that choice. Mouse positions and closing
 * are asked of the box separately and leave it unchanged. The two requests below serve most tests,
 * one with two buttons and one with a single button. Their texts fix the row and column numbers
 * used throughout, so changing a text can move the expected cells.
 */
#include "console/dialog_box.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/key_queue.h"

namespace {

using console::DialogAnswer;
using console::DialogBox;
using console::DialogButtons;
namespace key = console::key;

// Three text lines make 8 rows: caption, blank, the three lines, blank, buttons, blank. The
// buttons are therefore in row 6.
const console::DialogRequest question{
    "Unhandled Error #5", "Line:12\nIllegal function call\nContinue?", DialogButtons::yes_no};
// One text line makes 6 rows, with the button in row 4.
const console::DialogRequest critical{"Critical Error", "Division by zero", DialogButtons::ok};

// Reads only the character codes, so a change of colour does not show in the result. The layout
// and highlight tests check colours cell by cell.
std::string row_text(const DialogBox& box, int row) {
    std::string text;
    for (int column = 0; column < box.columns(); ++column)
        text.push_back(static_cast<char>(box.at(row, column).code));
    return text;
}

std::vector<std::string> box_text(const DialogBox& box) {
    std::vector<std::string> rows;
    for (int row = 0; row < box.rows(); ++row) rows.push_back(row_text(box, row));
    return rows;
}

// Padded to the box's 32 columns.
std::string padded(const std::string& text) { return text + std::string(32 - text.size(), ' '); }

TEST(DialogBox, LaysOutTheCaptionTheLinesAndTheButtons) {
    const DialogBox box(question);
    ASSERT_EQ(box.columns(), 32);
    ASSERT_EQ(box.rows(), 8);
    const std::vector<std::string> expected{
        padded("  Unhandled Error #5"),
        padded(""),
        padded("  Line:12"),
        padded("  Illegal function call"),
        padded("  Continue?"),
        padded(""),
        padded("          Yes       No"),
        padded(""),
    };
    // Whole rows are compared, including the blanks up to the right edge.
    EXPECT_EQ(box_text(box), expected);
    EXPECT_EQ(box.button_row(), 6);

    // The caption bar, white on blue from edge to edge; the text black on
    // light grey; the chosen button like the caption bar, the other black
    // on white.
    for (int column : {0, 2, 31}) {
        EXPECT_EQ(box.at(0, column).foreground, 15) << column;
        EXPECT_EQ(box.at(0, column).background, 1) << column;
    }
    EXPECT_EQ(box.at(3, 2).foreground, 0);
    EXPECT_EQ(box.at(3, 2).background, 7);
    EXPECT_EQ(box.at(7, 31).background, 7);
    // Two buttons of 8 cells with a gap of 2 take 18 of the 32 columns, which leaves 7 on the
    // left. Yes covers columns 7 to 14, the gap 15 and 16, and No 17 to 24.
    for (int column = 7; column < 15; ++column) EXPECT_EQ(box.at(6, column).background, 1);
    for (int column = 17; column < 25; ++column) EXPECT_EQ(box.at(6, column).background, 15);
    EXPECT_EQ(box.at(6, 15).background, 7) << "the gap between the buttons";
    EXPECT_EQ(box.at(6, 6).background, 7);

    const DialogBox ok(critical);
    EXPECT_EQ(ok.rows(), 6);
    EXPECT_EQ(row_text(ok, 4), padded("               OK"));
    // A single button starts at (32 - 8) / 2 = 12. It is the chosen one from the start, so it has
    // the blue background.
    EXPECT_EQ(ok.at(4, 12).background, 1);
}

// Two cells of margin on either side of whatever is widest, and never
// narrower than 32 columns.
TEST(DialogBox, GrowsWithWhatIsWidest) {
    // Forty cells and two margins of 2 give the 44 columns expected below, whether the text is the
    // caption or a line. Likewise a caption of 28 needs exactly 32, and one of 29 needs 33. The
    // row count is the number of text lines plus 5.
    const std::string wide(40, 'w');
    const struct {
        const char* what;
        console::DialogRequest request;
        int columns;
        int rows;
    } cases[] = {
        {"short texts keep the least width", {"A", "b", DialogButtons::yes_no}, 32, 6},
        {"a long line", {"A", "b\n" + wide + "\nc", DialogButtons::ok}, 44, 8},
        {"a long caption", {wide, "b", DialogButtons::ok}, 44, 6},
        {"a caption of 28 just fits", {std::string(28, 'c'), "b", DialogButtons::ok}, 32, 6},
        {"a caption of 29 does not", {std::string(29, 'c'), "b", DialogButtons::ok}, 33, 6},
        {"an empty line is a row", {"A", "b\n\nc", DialogButtons::ok}, 32, 8},
    };
    for (const auto& c : cases) {
        const DialogBox box(c.request);
        EXPECT_EQ(box.columns(), c.columns) << c.what;
        EXPECT_EQ(box.rows(), c.rows) << c.what;
        // The caption and the lines start after the margin; the last column
        // is blank in every row.
        EXPECT_EQ(row_text(box, 0).substr(2, c.request.caption.size()), c.request.caption)
            << c.what;
        // Both margin columns on the right are checked, in the button row as well.
        for (int row = 0; row < box.rows(); ++row)
            EXPECT_EQ(row_text(box, row).substr(static_cast<std::size_t>(box.columns() - 2)), "  ")
                << c.what << ", row " << row;
        // The buttons (8 cells, 2 between) centred.
        const int buttons_width = box.buttons().size() == 2 ? 18 : 8;
        // The division drops the half: in the box of 33 columns the single button starts at 25 / 2
        // = 12, so the odd cell goes to its right. In 44 columns it starts at 18.
        EXPECT_EQ(box.buttons().front().column, (box.columns() - buttons_width) / 2) << c.what;
    }
}

// Each case starts with a new box, on the first button. The expected choice is checked along with
// the answer because the two can differ: a letter or Escape answers without moving the choice,
// while Enter answers with the button chosen at that time.
TEST(DialogBox, KeysAnswerItOrChooseAnotherButton) {
    const struct {
        const char* what;
        const console::DialogRequest& request;
        std::vector<std::int32_t> keys;
        std::optional<DialogAnswer> answer;  // after the last key
        // Index of the chosen button after the last key: 0 is Yes or OK, 1 is No.
        std::size_t chosen;
    } cases[] = {
        {"Y", question, {'y'}, DialogAnswer::yes, 0},
        {"shifted Y", question, {'Y'}, DialogAnswer::yes, 0},
        {"N", question, {'n'}, DialogAnswer::no, 0},
        {"shifted N", question, {'N'}, DialogAnswer::no, 0},
        {"Enter on Yes", question, {key::enter}, DialogAnswer::yes, 0},
        {"Tab then Enter", question, {key::tab, key::enter}, DialogAnswer::no, 1},
        {"Tab twice comes round", question, {key::tab, key::tab, key::enter}, DialogAnswer::yes, 0},
        {"Right then Enter", question, {key::right, key::enter}, DialogAnswer::no, 1},
        {"Down then Enter", question, {key::down, key::enter}, DialogAnswer::no, 1},
        {"Left comes round to No", question, {key::left, key::enter}, DialogAnswer::no, 1},
        {"Up comes round to No", question, {key::up, key::enter}, DialogAnswer::no, 1},
        {"Right, Left, Enter", question, {key::right, key::left, key::enter}, DialogAnswer::yes, 0},
        {"Escape is Yes", question, {key::escape}, DialogAnswer::yes, 0},
        {"Escape is Yes even on No", question, {key::tab, key::escape}, DialogAnswer::yes, 1},
        {"Y on No is still Yes", question, {key::tab, 'y'}, DialogAnswer::yes, 1},
        {"Ctrl+Break", question, {key::ctrl_break}, DialogAnswer::ctrl_break, 0},
        {"other keys wait", question, {'q', ' ', key::f1, key::backspace, 0}, std::nullopt, 0},
        {"just Tab waits", question, {key::tab}, std::nullopt, 1},
        {"OK: Enter", critical, {key::enter}, DialogAnswer::ok, 0},
        {"OK: Escape", critical, {key::escape}, DialogAnswer::ok, 0},
        {"OK: Ctrl+Break", critical, {key::ctrl_break}, DialogAnswer::ctrl_break, 0},
        {"OK: Tab and arrows stay", critical, {key::tab, key::right, key::left}, std::nullopt, 0},
        {"OK: typed keys wait", critical, {'y', 'n', 'q', ' '}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        DialogBox box(c.request);
        std::optional<DialogAnswer> answer;
        for (std::int32_t code : c.keys) {
            // An answer before the last key would mean the rest of the sequence tested nothing, so
            // the test stops here.
            ASSERT_FALSE(answer) << c.what << ": answered before its last key";
            answer = box.press(code);
        }
        // An empty optional is a result too: the box is still open and waiting.
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(box.chosen(), c.chosen) << c.what;
    }
}

// The chosen button is drawn as chosen: the highlight moves with it.
TEST(DialogBox, TheHighlightFollowsTheChosenButton) {
    DialogBox box(question);
    // Taken before the key, so the comparison afterwards shows that no character moved or changed.
    const std::vector<std::string> before = box_text(box);
    box.press(key::tab);
    EXPECT_EQ(box_text(box), before) << "only colours change";
    // Column 10 lies inside Yes (7 to 14) and column 20 inside No (17 to 24), so one cell of each
    // stands for the whole button.
    EXPECT_EQ(box.at(6, 10).background, 15);
    EXPECT_EQ(box.at(6, 20).background, 1);
    EXPECT_EQ(box.at(6, 20).foreground, 15);
    // Left goes back from No to Yes, and both buttons must change colour again.
    box.press(key::left);
    EXPECT_EQ(box.at(6, 10).background, 1);
    EXPECT_EQ(box.at(6, 20).background, 15);
}

TEST(DialogBox, ClicksOnTheButtonsAnswerAndNothingElseDoes) {
    // The box is const: asking what a click hits, or what closing means, cannot move the choice.
    const DialogBox box(question);
    // The cases take the first and last column of both buttons and the cells just outside them: 6,
    // 15, 16 and 25. Rows 5 and 7 are tried at column 10, which is inside Yes only in row 6.
    const struct {
        int row, column;
        std::optional<DialogAnswer> answer;
    } cases[] = {
        {6, 7, DialogAnswer::yes}, {6, 14, DialogAnswer::yes}, {6, 17, DialogAnswer::no},
        {6, 24, DialogAnswer::no}, {6, 6, std::nullopt},       {6, 15, std::nullopt},
        {6, 16, std::nullopt},     {6, 25, std::nullopt},      {5, 10, std::nullopt},
        {7, 10, std::nullopt},     {0, 10, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(box.button_at(c.row, c.column), c.answer) << c.row << ", " << c.column;
    // The single button is found in its own row and at its first column, 4 and 12 here.
    EXPECT_EQ(DialogBox(critical).button_at(4, 12), DialogAnswer::ok);
    EXPECT_EQ(box.closed(), DialogAnswer::yes) << "closing is Escape";
    // With one button, closing gives that button's answer, again the same as Escape.
    EXPECT_EQ(DialogBox(critical).closed(), DialogAnswer::ok);
}

}  // namespace

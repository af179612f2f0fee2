/*
 * Lays a dialog request out as a grid of cells and turns keys and clicks into answers. The
 * constructor splits the text, picks the buttons, sizes the box and paints it; after that the
 * sizes and the button columns stay fixed and only the choice moves. A key that moves it goes
 * through choose(), which repaints, so the cells match the chosen button between calls. Nothing
 * here locks: a box that threads share needs its owner's lock.
 */
#include "console/dialog_box.h"

#include <algorithm>

#include "console/key_queue.h"

namespace console {

namespace {

// The console's palette, as the caption bar and the buttons use it.
constexpr std::uint8_t black = 0, blue = 1, light_grey = 7, white = 15;
constexpr int button_gap_cells = 2;
constexpr int minimum_columns = 32;

// Empty text gives one empty line, and "a\n" gives "a" and an empty line. For the last piece `end`
// is npos, so the length overshoots and substr cuts it to what is left.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

// One byte takes one cell, so the size in bytes is the width.
int width(std::string_view text) { return static_cast<int>(text.size()); }

}  // namespace

DialogBox::DialogBox(const DialogRequest& request)
    : caption_(request.caption), lines_(split_lines(request.text)) {
    // The order matters: closed() answers with the front button, which is also the one chosen at
    // first. The labels view string literals, so they stay valid in copies of the box.
    if (request.buttons == DialogButtons::yes_no)
        buttons_ = {{DialogAnswer::yes, "Yes", 0}, {DialogAnswer::no, "No", 0}};
    else
        buttons_ = {{DialogAnswer::ok, "OK", 0}};
    // No gap follows the last button: two take 2 * (8 + 2) - 2 = 18 cells, one takes 8.
    const int button_row_cells =
        static_cast<int>(buttons_.size()) * (button_cells + button_gap_cells) - button_gap_cells;

    // Whatever is widest, the caption, a line or the buttons, with the
    // margin on either side.
    int widest = std::max(width(caption_), button_row_cells);
    for (const std::string& line : lines_) widest = std::max(widest, width(line));
    columns_ = std::max(minimum_columns, widest + 2 * margin);
    rows_ = static_cast<int>(lines_.size()) + 5;

    // Centred on their row.
    int column = (columns_ - button_row_cells) / 2;
    // In a box of 32 columns, Yes starts at (32 - 18) / 2 = 7 and No at 17.
    for (Button& button : buttons_) {
        button.column = column;
        column += button_cells + button_gap_cells;
    }
    paint();
}

std::optional<DialogAnswer> DialogBox::press(std::int32_t code) {
    if (code == key::ctrl_break) return DialogAnswer::ctrl_break;
    if (code == key::enter) return buttons_[chosen_].answer;
    if (code == key::escape) return closed();
    if (buttons_.size() == 1) return std::nullopt;
    switch (code) {
        case 'y':
        case 'Y':
            return DialogAnswer::yes;
        case 'n':
        case 'N':
            return DialogAnswer::no;
        case key::tab:
        case key::right:
        case key::down:
            choose((chosen_ + 1) % buttons_.size());
            return std::nullopt;
        case key::left:
        case key::up:
            // Adding the size first keeps the unsigned index from wrapping below zero: from button
            // 0 of 2, (0 + 2 - 1) % 2 is 1.
            choose((chosen_ + buttons_.size() - 1) % buttons_.size());
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<DialogAnswer> DialogBox::button_at(int row, int column) const {
    if (row != button_row()) return std::nullopt;
    for (const Button& button : buttons_)
        if (column >= button.column && column < button.column + button_cells) return button.answer;
    return std::nullopt;
}

void DialogBox::choose(std::size_t button) {
    chosen_ = button;
    paint();
}

void DialogBox::paint() {
    cells_.assign(static_cast<std::size_t>(columns_ * rows_), Cell{' ', black, light_grey});
    write(0, 0, std::string(static_cast<std::size_t>(columns_), ' '), white, blue);
    write(0, margin, caption_, white, blue);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        write(2 + static_cast<int>(i), margin, lines_[i], black, light_grey);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const Button& button = buttons_[i];
        const std::uint8_t foreground = i == chosen_ ? white : black;
        const std::uint8_t background = i == chosen_ ? blue : white;
        write(button_row(), button.column, std::string(button_cells, ' '), foreground, background);
        // The + 1 puts the odd cell on the left: "Yes" leaves 5 cells, 3 before it and 2 after.
        const int offset = (button_cells - width(button.label) + 1) / 2;
        write(button_row(), button.column + offset, button.label, foreground, background);
    }
}

// Nothing is clipped: a text too long for its row would run into the next one, or past the end of
// the grid. The constructor's widths keep every caller inside.
void DialogBox::write(int row, int column, std::string_view text, std::uint8_t foreground,
                      std::uint8_t background) {
    for (std::size_t i = 0; i < text.size(); ++i)
        cells_[static_cast<std::size_t>(row * columns_ + column) + i] =
            Cell{static_cast<std::uint8_t>(text[i]), foreground, background};
}

}  // namespace console

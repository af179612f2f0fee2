#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/system.h"
#include "console/text_screen.h"

namespace console {

// The error report's box, laid out once for every front end: a grid of
// cells in the console's palette and code page (the caption bar, a blank
// row, the text, a blank row, the buttons and a blank row), and the keys
// that answer it. A front end draws the cells (in the VGA font, or as a
// terminal's cells) or shows the same caption, lines and buttons its own
// way, and hands its keys over as the console's key codes.
class DialogBox {
public:
    struct Button {
        DialogAnswer answer;
        std::string_view label;
        int column;  // the button's first cell on the button row
    };
    static constexpr int button_cells = 8;
    // The blank columns between the box's edge and what it shows.
    static constexpr int margin = 2;

    explicit DialogBox(const DialogRequest& request);

    const std::string& caption() const { return caption_; }
    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<Button>& buttons() const { return buttons_; }
    // The button that Enter answers; it stands out like the caption bar.
    std::size_t chosen() const { return chosen_; }

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int button_row() const { return rows_ - 2; }
    // The box as it looks now, row by row.
    const std::vector<Cell>& cells() const { return cells_; }
    const Cell& at(int row, int column) const {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }

    // The answer a key gives, if any. Y and N answer Yes and No; Enter the
    // chosen button; Escape Yes, or OK, so that a reflexive Escape never
    // ends the game; Ctrl+Break breaks the program in either box. Tab,
    // Right and Down choose the next button, Left and Up the one before.
    // A box with OK alone takes Enter and Escape only: a key typed before
    // it came must not close it unread.
    std::optional<DialogAnswer> press(std::int32_t code);
    // The answer of the button that holds the cell, if one does: a click.
    std::optional<DialogAnswer> button_at(int row, int column) const;
    // Closing the box counts as Escape.
    DialogAnswer closed() const { return buttons_.front().answer; }

private:
    void choose(std::size_t button);
    void paint();
    void write(int row, int column, std::string_view text, std::uint8_t foreground,
               std::uint8_t background);

    std::string caption_;
    std::vector<std::string> lines_;
    std::vector<Button> buttons_;
    std::size_t chosen_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<Cell> cells_;
};

}  // namespace console

#include "console/terminal/terminal_dialog.h"

#include <algorithm>

namespace console {

namespace {

// The code page's double-line frame.
constexpr std::uint8_t top_left = 201, top_right = 187, bottom_left = 200, bottom_right = 188;
constexpr std::uint8_t horizontal = 205, vertical = 186;

// The frame's code for a cell of the box's edge; 0 inside the box and for
// the caption with a blank on either side, which stay as the box has them.
std::uint8_t frame_code(const DialogBox& box, int row, int column) {
    const int last_row = box.rows() - 1, last_column = box.columns() - 1;
    const bool left = column == 0, right = column == last_column;
    if (row == 0) {
        if (left) return top_left;
        if (right) return top_right;
        const int caption_end = DialogBox::margin + static_cast<int>(box.caption().size());
        if (column >= DialogBox::margin - 1 && column <= caption_end) return 0;
        return horizontal;
    }
    if (row == last_row) return left ? bottom_left : right ? bottom_right : horizontal;
    return left || right ? vertical : 0;
}

}  // namespace

void draw_dialog_over(const DialogBox& box, std::vector<Cell>& cells, int rows, int columns) {
    const int top = std::max(0, (rows - box.rows()) / 2);
    const int left = std::max(0, (columns - box.columns()) / 2);
    for (int row = 0; row < box.rows() && top + row < rows; ++row) {
        for (int column = 0; column < box.columns() && left + column < columns; ++column) {
            Cell cell = box.at(row, column);
            if (const std::uint8_t code = frame_code(box, row, column); code != 0) cell.code = code;
            const auto at =
                static_cast<std::size_t>(top + row) * static_cast<std::size_t>(columns) +
                static_cast<std::size_t>(left + column);
            if (at < cells.size()) cells[at] = cell;
        }
    }
}

}  // namespace console

#include "console/terminal/terminal_dialog.h"

#include <algorithm>

#include "console/key_queue.h"

namespace console {

namespace {

constexpr std::uint8_t black = 0, blue = 1, light_grey = 7, white = 15;
constexpr int button_cells = 8;
constexpr int button_gap_cells = 2;
constexpr int minimum_columns = 32;

// The code page's double-line frame.
constexpr std::uint8_t top_left = 201, top_right = 187, bottom_left = 200, bottom_right = 188;
constexpr std::uint8_t horizontal = 205, vertical = 186;

class Box {
public:
    Box(std::vector<Cell>& cells, int screen_columns, int top, int left, int width)
        : cells_(cells), screen_columns_(screen_columns), top_(top), left_(left), width_(width) {}

    void put(int row, int column, std::uint8_t code, std::uint8_t fg, std::uint8_t bg) {
        const int x = left_ + column, y = top_ + row;
        if (x < 0 || x >= screen_columns_ || y < 0) return;
        const auto at = static_cast<std::size_t>(y) * screen_columns_ + x;
        if (at < cells_.size()) cells_[at] = Cell{code, fg, bg};
    }
    void text(int row, int column, std::string_view text, std::uint8_t fg, std::uint8_t bg) {
        for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < width_ - 1; ++i)
            put(row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), fg, bg);
    }
    void fill_row(int row, std::uint8_t left, std::uint8_t middle, std::uint8_t right,
                  std::uint8_t fg, std::uint8_t bg) {
        put(row, 0, left, fg, bg);
        for (int column = 1; column < width_ - 1; ++column) put(row, column, middle, fg, bg);
        put(row, width_ - 1, right, fg, bg);
    }

private:
    std::vector<Cell>& cells_;
    int screen_columns_, top_, left_, width_;
};

}  // namespace

TerminalDialog::TerminalDialog(const DialogRequest& request) : caption_(request.caption) {
    for (std::size_t start = 0;;) {
        const std::size_t end = request.text.find('\n', start);
        lines_.push_back(request.text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (request.buttons == DialogButtons::yes_no)
        buttons_ = {{DialogAnswer::yes, "Yes"}, {DialogAnswer::no, "No"}};
    else
        buttons_ = {{DialogAnswer::ok, "OK"}};
}

// The caption in the top edge, a blank row, the text, a blank row, the
// buttons and the bottom edge.
void TerminalDialog::draw_over(std::vector<Cell>& cells, int rows, int columns) const {
    const int button_row_cells =
        static_cast<int>(buttons_.size()) * (button_cells + button_gap_cells) - button_gap_cells;
    int width =
        std::max({minimum_columns, static_cast<int>(caption_.size()) + 6, button_row_cells + 4});
    for (const std::string& line : lines_)
        width = std::max(width, static_cast<int>(line.size()) + 4);
    width = std::min(width, columns);
    const int height = static_cast<int>(lines_.size()) + 5;
    Box box(cells, columns, std::max(0, (rows - height) / 2), (columns - width) / 2, width);

    box.fill_row(0, top_left, horizontal, top_right, white, blue);
    box.text(0, 2, " " + caption_ + " ", white, blue);
    for (int row = 1; row < height - 1; ++row)
        box.fill_row(row, vertical, ' ', vertical, black, light_grey);
    box.fill_row(height - 1, bottom_left, horizontal, bottom_right, black, light_grey);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        box.text(2 + static_cast<int>(i), 2, lines_[i], black, light_grey);

    int column = (width - button_row_cells) / 2;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // The chosen button stands out like the caption bar.
        const std::uint8_t fg = i == chosen_ ? white : black;
        const std::uint8_t bg = i == chosen_ ? blue : white;
        box.text(height - 2, column, std::string(button_cells, ' '), fg, bg);
        const int offset = (button_cells - static_cast<int>(buttons_[i].label.size()) + 1) / 2;
        box.text(height - 2, column + offset, buttons_[i].label, fg, bg);
        column += button_cells + button_gap_cells;
    }
}

std::optional<DialogAnswer> TerminalDialog::answer(const TerminalKey& key) {
    if (key.kind == TerminalKey::Kind::ctrl_break) return DialogAnswer::ctrl_break;
    if (key.kind != TerminalKey::Kind::key) return std::nullopt;
    const bool yes_no = buttons_.size() == 2;
    if (!yes_no) return DialogAnswer::ok;
    switch (key.code) {
        case 'y':
        case 'Y':
        case key::escape:
            return DialogAnswer::yes;
        case 'n':
        case 'N':
            return DialogAnswer::no;
        case key::enter:
            return buttons_[chosen_].answer;
        case key::tab:
        case key::left:
        case key::right:
        case key::up:
        case key::down:
            chosen_ = (chosen_ + 1) % buttons_.size();
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace console

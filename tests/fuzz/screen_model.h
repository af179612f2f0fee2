#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/text_screen.h"

namespace fuzzing {

// What one character cell shows: a glyph in two colours. A cleared cell is a
// space in its background colour on both sides, so it needs no glyph.
struct Cell {
    std::uint8_t code = ' ';
    std::uint8_t foreground = 0;
    std::uint8_t background = 0;
};

// A page as cells, written from the rules of the text output rather than from
// its code: the cursor, the colours, the text window and the pending line break.
struct PageModel {
    std::int32_t mode = console::graphics_mode;
    int rows = 30;
    int columns = 80;
    int window_top = 1;
    int window_bottom = 29;
    int row = 1;
    int column = 1;
    bool pending = false;
    std::uint8_t foreground = 15;
    std::uint8_t background = 0;
    std::vector<Cell> cells;

    Cell& at(int r, int c) { return cells[static_cast<std::size_t>((r - 1) * columns + c - 1)]; }
    const Cell& at(int r, int c) const {
        return cells[static_cast<std::size_t>((r - 1) * columns + c - 1)];
    }
};

// The screen's pages as cells. Each operation answers whether it raises the
// "Illegal function call" error; a failing operation changes nothing.
class ScreenModel {
public:
    bool set_screen_mode(std::int32_t mode);
    bool set_colors(std::uint32_t foreground, std::uint32_t background);
    void clear_screen();
    void print_text(std::string_view text, bool line_break);
    void write_text(std::string_view text, bool line_break);
    bool locate(std::int32_t row, std::int32_t column);
    bool copy_screen_page(std::int32_t source, std::int32_t destination);

    const PageModel& active() const { return *pages_[0]; }
    const std::vector<std::optional<PageModel>>& pages() const { return pages_; }
    std::int32_t cursor_row() const;
    std::int32_t cursor_column() const;

private:
    PageModel& page() { return *pages_[0]; }
    void advance_line();
    // Draws one glyph and moves right; returns whether the text wrapped.
    bool put(std::uint8_t code, bool last_byte, bool line_break);

    std::vector<std::optional<PageModel>> pages_;  // the active page is always page 0
};

// Whether every page of the screen shows exactly the model's cells, pixel for
// pixel, and no page exists that the model does not know.
bool screen_matches(const console::TextScreen& screen, const ScreenModel& model);

}  // namespace fuzzing

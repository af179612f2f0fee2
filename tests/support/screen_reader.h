#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

// One character cell read back from pixels.
struct Cell {
    std::uint8_t code = ' ';  // '?' when the cell matches no glyph
    std::uint8_t foreground = 0;
    std::uint8_t background = 0;
};

// A screen read back cell by cell: rows of 80 cells (for a 640-pixel width).
struct ScreenText {
    std::vector<std::vector<Cell>> cells;

    // Row r (1-based) as text, trailing spaces removed.
    std::string line(int row) const;
    // Every row as line() gives it, one entry a row (trailing empty rows kept).
    std::vector<std::string> lines() const;
    const Cell& at(int row, int column) const { return cells[row - 1][column - 1]; }
};

// Reads palette-index pixels (one byte each, row by row) back into text by
// matching every 8x16 cell against the built-in font. A cell of one colour
// reads as a space in that background.
ScreenText read_screen(std::span<const std::uint8_t> pixels, int width, int height);

// The same for BGRA words as the window shows them (alpha ignored); colours
// outside the default palette read as '?' cells.
ScreenText read_bgra_screen(std::span<const std::uint32_t> pixels, int width, int height);

// The expected and actual rows side by side, for a failure message; empty
// when they agree. Expected rows past the end count as empty rows; expected
// text below the screen's last row is always a difference.
std::string compare_lines(const std::vector<std::string>& expected, const ScreenText& actual,
                          int first_row = 1);

}  // namespace testing_support

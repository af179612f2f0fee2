/*
 * Turns pixels back into text, so that a test can compare a picture with the rows it expects. BGRA
 * input is first reduced to palette indices and then takes the same path as indexed input: the
 * picture is cut into cells, and each cell's bitmap is looked up in a map built from the font on
 * first use. Comparison works on the finished rows with trailing spaces removed, and reports rows
 * and columns counted from 1.
 */
#include "tests/support/screen_reader.h"

#include <array>
#include <map>
#include <sstream>

#include "console/text_screen.h"
#include "console/vga_font.h"

namespace testing_support {

namespace {

// Glyph bitmaps to codes; where the font repeats a bitmap (0, 32 and 255 are
// all blank) the lowest code but the space wins, so blank reads as ' '.
const std::map<console::Glyph, std::uint8_t>& glyph_codes() {
    static const auto table = [] {
        std::map<console::Glyph, std::uint8_t> codes;
        // Must go in before the loop: emplace leaves an existing key alone, so code 0, equally
        // blank, cannot take the entry from the space.
        codes[console::vga_font_8x16[' ']] = ' ';
        for (int code = 0; code < 256; ++code)
            codes.emplace(console::vga_font_8x16[code], static_cast<std::uint8_t>(code));
        return codes;
    }();
    return table;
}

Cell read_cell(std::span<const std::uint8_t> pixels, int width, int x0, int y0) {
    std::uint8_t first = pixels[static_cast<std::size_t>(y0) * width + x0];
    // -1 means no second colour seen yet; an int, since every byte value could be a colour.
    int other = -1;
    for (int y = 0; y < console::cell_height; ++y)
        for (int x = 0; x < console::cell_width; ++x) {
            std::uint8_t p = pixels[static_cast<std::size_t>(y0 + y) * width + x0 + x];
            if (p == first) continue;
            // One glyph has two colours at most, so a third settles the cell as unreadable.
            if (other >= 0 && p != other) return Cell{'?', first, static_cast<std::uint8_t>(other)};
            other = p;
        }
    // Decided before the font is asked, so a cell filled wholly with its foreground also reads as
    // a space.
    if (other < 0) return Cell{' ', first, first};
    // Try both colours as the foreground; a glyph's bitmap decides.
    for (std::uint8_t fg : {static_cast<std::uint8_t>(other), first}) {
        // The top left pixel's colour is taken as the background first, so that reading wins if
        // the font holds both a shape and its inverse. Column 0 sets bit 0x80 and column 7 sets
        // 0x01.
        console::Glyph bits{};
        for (int y = 0; y < console::cell_height; ++y)
            for (int x = 0; x < console::cell_width; ++x)
                if (pixels[static_cast<std::size_t>(y0 + y) * width + x0 + x] == fg)
                    bits[y] = static_cast<std::uint8_t>(bits[y] | (0x80 >> x));
        auto found = glyph_codes().find(bits);
        if (found != glyph_codes().end()) {
            std::uint8_t bg = fg == first ? static_cast<std::uint8_t>(other) : first;
            return Cell{found->second, fg, bg};
        }
    }
    return Cell{'?', static_cast<std::uint8_t>(other), first};
}

}  // namespace

std::string ScreenText::line(int row) const {
    std::string text;
    for (const Cell& cell : cells[row - 1]) text.push_back(static_cast<char>(cell.code));
    // In a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> ScreenText::lines() const {
    std::vector<std::string> all;
    for (int row = 1; row <= static_cast<int>(cells.size()); ++row) all.push_back(line(row));
    return all;
}

ScreenText read_screen(std::span<const std::uint8_t> pixels, int width, int height) {
    ScreenText screen;
    // Only whole cells are read: with 16-pixel cells, a height of 490 gives 30 rows and leaves the
    // last 10 pixel lines out.
    for (int y = 0; y + console::cell_height <= height; y += console::cell_height) {
        auto& row = screen.cells.emplace_back();
        for (int x = 0; x + console::cell_width <= width; x += console::cell_width)
            row.push_back(read_cell(pixels, width, x, y));
    }
    return screen;
}

ScreenText read_bgra_screen(std::span<const std::uint32_t> pixels, int width, int height) {
    // 0xFF lies outside the 16 palette indices, so an unmatched pixel cannot pass for one of them.
    std::vector<std::uint8_t> indices(pixels.size(), 0xFF);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (int index = 0; index < 16; ++index)
            if ((pixels[i] & 0xFFFFFF) == (console::default_palette[index] & 0xFFFFFF)) {
                indices[i] = static_cast<std::uint8_t>(index);
                break;
            }
    return read_screen(indices, width, height);
}

std::string compare_lines(const std::vector<std::string>& expected, const ScreenText& actual,
                          int first_row) {
    std::ostringstream out;
    int rows = static_cast<int>(actual.cells.size());
    // Runs until both sides are used up: two expected rows against a 30-row screen still check
    // rows 3 to 30, so leftover text is reported.
    for (int i = 0; i < static_cast<int>(expected.size()) || first_row + i <= rows; ++i) {
        std::string want = i < static_cast<int>(expected.size()) ? expected[i] : std::string();
        if (first_row + i > rows) {
            // Text expected below the last row can never be there.
            if (!want.empty())
                out << "row " << first_row + i << " is off the screen:\n  expected \"" << want
                    << "\"\n";
            continue;
        }
        std::string got = actual.line(first_row + i);
        if (want == got) continue;
        // Where one text is the start of the other, the column is just past the shorter: "ab"
        // against "abc" reports column 3.
        std::size_t column = 0;
        while (column < want.size() && column < got.size() && want[column] == got[column]) ++column;
        out << "row " << first_row + i << ", column " << column + 1 << ":\n  expected \"" << want
            << "\"\n  actual   \"" << got << "\"\n";
    }
    return out.str();
}

}  // namespace testing_support

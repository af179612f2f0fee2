/*
 * Checks the reader that turns a screen's pixels back into text and colours, which other tests can
 * then compare line by line. The pictures are painted here directly from the font, so a fault in
 * the console's own drawing cannot hide one in the reader. Both palette indices and 32-bit colours
 * are covered, as are cells that match no glyph.
 */
#include "tests/support/screen_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/text_screen.h"
#include "console/vga_font.h"

namespace {

using testing_support::compare_lines;
using testing_support::read_bgra_screen;
using testing_support::read_screen;

// With glyphs of 8 by 16 pixels this gives 80 columns and 30 rows.
constexpr int width = 640, height = 480;

// Paints a glyph straight from the font, independent of the text screen.
void paint(std::vector<std::uint8_t>& pixels, int row, int column, std::uint8_t code,
           std::uint8_t fg, std::uint8_t bg) {
    const console::Glyph& glyph = console::vga_font_8x16[code];
    // Row 30, column 80 ends at (29 * 16 + 15) * 640 + 79 * 8 + 7 = 307199, the last pixel of the
    // screen, so valid positions stay inside the vector.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            pixels[((row - 1) * 16 + y) * width + (column - 1) * 8 + x] =
                glyph[y] & (0x80 >> x) ? fg : bg;
}

TEST(ScreenReader, ReadsCodesAndColoursBackFromPixels) {
    std::vector<std::uint8_t> pixels(width * height, 0);
    paint(pixels, 2, 3, 'H', 14, 1);
    paint(pixels, 2, 4, 'i', 2, 5);
    paint(pixels, 30, 80, 'z', 7, 0);

    const auto text = read_screen(pixels, width, height);
    ASSERT_EQ(text.cells.size(), 30u);
    // A line keeps its leading blanks and drops the trailing ones: columns 1 and 2 remain as
    // spaces, and nothing follows the 'i'.
    EXPECT_EQ(text.line(2), "  Hi");
    EXPECT_EQ(text.line(30), std::string(79, ' ') + "z");
    EXPECT_EQ(text.at(2, 3).foreground, 14);
    EXPECT_EQ(text.at(2, 3).background, 1);
    EXPECT_EQ(text.at(2, 4).foreground, 2);
    EXPECT_EQ(text.at(2, 4).background, 5);
    EXPECT_EQ(text.at(1, 1).code, ' ');
}

TEST(ScreenReader, CellsThatAreNoGlyphReadAsQuestionMarks) {
    std::vector<std::uint8_t> pixels(width * height, 0);
    paint(pixels, 1, 1, 'A', 14, 1);
    pixels[0] = 9;                   // a third colour in the first cell
    // The offset is the top pixel line of row 2, then one cell to the right, then the fourth
    // pixel.
    pixels[16 * width + 8 + 3] = 6;  // a lone dot in the second cell of row 2

    const auto text = read_screen(pixels, width, height);
    EXPECT_EQ(text.at(1, 1).code, '?');
    EXPECT_EQ(text.at(2, 2).code, '?');
}

TEST(ScreenReader, ReadsWindowColoursThroughTheDefaultPalette) {
    std::vector<std::uint32_t> frame(width * height, console::default_palette[1]);
    std::vector<std::uint8_t> indices(width * height, 1);
    paint(indices, 1, 1, 'K', 10, 1);
    // Every pixel is replaced by the palette colour of its index, so the frame shows the same
    // picture as the indices.
    for (std::size_t i = 0; i < indices.size(); ++i)
        frame[i] = console::default_palette[indices[i]];
    frame[16 * width] = 0xFF123456;  // not a palette colour

    const auto text = read_bgra_screen(frame, width, height);
    EXPECT_EQ(text.line(1), "K");
    EXPECT_EQ(text.at(1, 1).foreground, 10);
    EXPECT_EQ(text.at(1, 1).background, 1);
    EXPECT_EQ(text.at(2, 1).code, '?');
}

TEST(ScreenReader, ComparisonNamesTheFirstDifferenceOfEachRow) {
    std::vector<std::uint8_t> pixels(width * height, 0);
    paint(pixels, 1, 1, 'a', 7, 0);
    paint(pixels, 1, 2, 'b', 7, 0);
    const auto text = read_screen(pixels, width, height);

    EXPECT_EQ(compare_lines({"ab"}, text), "");
    EXPECT_EQ(compare_lines({"ax"}, text),
              "row 1, column 2:\n  expected \"ax\"\n  actual   \"ab\"\n");
    EXPECT_NE(compare_lines({}, text), "") << "rows not expected must be empty";

    // Index 30 is row 31, one below the screen. The entries between stay empty and match the blank
    // rows.
    std::vector<std::string> below(31);
    below[0] = "ab";
    below[30] = "off";
    EXPECT_EQ(compare_lines(below, text), "row 31 is off the screen:\n  expected \"off\"\n");
    below[30].clear();
    EXPECT_EQ(compare_lines(below, text), "") << "empty rows below the screen are harmless";
}

}  // namespace

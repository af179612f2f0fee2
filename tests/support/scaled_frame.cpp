/*
 * Checks the pixels of an area against the 640x480 screen they should show, in one of two ways.
 * For exact whole-number scales, read_scaled_frame takes its position from expected_placement,
 * folds each block of equal pixels back into one frame pixel and passes the result to the screen
 * reader, whose text shows_exactly then compares. For areas too small for that, scaled_down_fault
 * reads no glyphs and only tests whether each cell is lit. Both checks stop at the first fault
 * found.
 */
#include "tests/support/scaled_frame.h"

#include <algorithm>

namespace testing_support {

namespace {

constexpr int frame_width = 640, frame_height = 480;
constexpr std::uint32_t black = 0xFF000000u;

}  // namespace

Placement expected_placement(int area_width, int area_height) {
    if (area_width < frame_width || area_height < frame_height) return {};
    // The tighter side decides the scale: 1300x1000 gives min(2, 2) = 2, and the 1280x960 frame
    // then stands at (10, 20).
    const int scale = std::min(area_width / frame_width, area_height / frame_height);
    return {scale, (area_width - frame_width * scale) / 2,
            (area_height - frame_height * scale) / 2};
}

ShownFrame read_scaled_frame(std::span<const std::uint32_t> pixels, int width, int height) {
    ShownFrame shown;
    shown.width = width;
    shown.height = height;
    // The signs are tested first, as a negative width would turn into a huge unsigned number in
    // the product.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) {
        shown.fault = "the area could not be read";
        return shown;
    }
    const Placement at = expected_placement(width, height);
    const int right = at.x + frame_width * at.scale, bottom = at.y + frame_height * at.scale;
    // Frame pixels beyond the edge of a smaller area are never visited and stay 0.
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(frame_width) * frame_height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * width + x];
            const bool inside = x >= at.x && x < right && y >= at.y && y < bottom;
            if (!inside) {
                // The whole word is compared, so a black pixel with another alpha is a fault too.
                if (pixel != black) {
                    shown.fault = "not black around the frame at (" + std::to_string(x) + "," +
                                  std::to_string(y) + ")";
                    return shown;
                }
                continue;
            }
            const int fx = (x - at.x) / at.scale, fy = (y - at.y) / at.scale;
            std::uint32_t& block = frame[static_cast<std::size_t>(fy) * frame_width + fx];
            // The scan runs down and to the right, so a block's top left pixel is stored before
            // the others are compared with it.
            const bool first = (x - at.x) % at.scale == 0 && (y - at.y) % at.scale == 0;
            if (first) {
                block = pixel;
            } else if (block != pixel) {
                shown.fault = "the block of frame pixel (" + std::to_string(fx) + "," +
                              std::to_string(fy) + ") is not of one colour at scale " +
                              std::to_string(at.scale);
                return shown;
            }
        }
    shown.text = read_bgra_screen(frame, frame_width, frame_height);
    return shown;
}

bool shows_exactly(const ShownFrame& frame, const std::vector<std::string>& rows) {
    if (!frame.text) return false;
    // Any '?' fails here before the comparison, even where the rows expect one, because it also
    // marks an unreadable cell.
    for (const auto& row : frame.text->cells)
        for (const Cell& cell : row)
            if (cell.code == '?') return false;
    return compare_lines(rows, *frame.text).empty();
}

std::string scaled_down_fault(std::span<const std::uint32_t> pixels, int width, int height,
                              const std::vector<std::string>& rows, int skip_row) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height)
        return "the area could not be read";
    if (width >= frame_width && height >= frame_height)
        return "the area is not smaller than the frame";
    const double shrink = std::min(width / 640.0, height / 480.0);
    const double left = (width - 640 * shrink) / 2, top = (height - 480 * shrink) / 2;
    // Tells whether a pixel in the half-open rectangle is not black; it is clamped to the area,
    // and an empty one counts as unlit.
    const auto lit = [&](int x0, int y0, int x1, int y1) {
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
                if (pixels[static_cast<std::size_t>(y) * width + x] != 0xFF000000u) return true;
        return false;
    };
    const int right = static_cast<int>(left + 640 * shrink),
              bottom = static_cast<int>(top + 480 * shrink);
    // For 320x480 the shrink is 0.5 and the picture fills rows 120 to 359; rows 119, 360 and 361
    // are left out for blending.
    if (lit(0, 0, width, static_cast<int>(top) - 1) || lit(0, bottom + 2, width, height) ||
        lit(0, 0, static_cast<int>(left) - 1, height) || lit(right + 2, 0, width, height))
        return "not black around the scaled-down frame";
    for (int row = 1; row <= 30; ++row) {
        if (row == skip_row) continue;
        // Rows past the end of the list must be blank on the screen.
        const std::string text =
            row <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row - 1)] : "";
        for (int column = 1; column <= 80; ++column) {
            const bool expected =
                column <= static_cast<int>(text.size()) && text[column - 1] != ' ';
            const int x0 = static_cast<int>(left + (column - 1) * 8 * shrink),
                      x1 = static_cast<int>(left + column * 8 * shrink),
                      y0 = static_cast<int>(top + (row - 1) * 16 * shrink),
                      y1 = static_cast<int>(top + row * 16 * shrink);
            // A character is sought one pixel beyond its cell, a blank tested one pixel within, so
            // blending at the edges upsets neither.
            const bool shown = expected ? lit(x0 - 1, y0 - 1, x1 + 2, y1 + 2)
                                        : lit(x0 + 1, y0 + 1, x1 - 1, y1 - 1);
            if (shown != expected)
                return "the cell at row " + std::to_string(row) + ", column " +
                       std::to_string(column) + (expected ? " is missing" : " is lit but blank");
        }
    }
    return "";
}

}  // namespace testing_support

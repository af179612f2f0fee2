#include "tests/support/scaled_frame.h"

#include <algorithm>

namespace testing_support {

namespace {

constexpr int frame_width = 640, frame_height = 480;
constexpr std::uint32_t black = 0xFF000000u;

}  // namespace

Placement expected_placement(int area_width, int area_height) {
    if (area_width < frame_width || area_height < frame_height) return {};
    const int scale = std::min(area_width / frame_width, area_height / frame_height);
    return {scale, (area_width - frame_width * scale) / 2,
            (area_height - frame_height * scale) / 2};
}

ShownFrame read_scaled_frame(std::span<const std::uint32_t> pixels, int width, int height) {
    ShownFrame shown;
    shown.width = width;
    shown.height = height;
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) {
        shown.fault = "the area could not be read";
        return shown;
    }
    const Placement at = expected_placement(width, height);
    const int right = at.x + frame_width * at.scale, bottom = at.y + frame_height * at.scale;
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(frame_width) * frame_height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * width + x];
            const bool inside = x >= at.x && x < right && y >= at.y && y < bottom;
            if (!inside) {
                if (pixel != black) {
                    shown.fault = "not black around the frame at (" + std::to_string(x) + "," +
                                  std::to_string(y) + ")";
                    return shown;
                }
                continue;
            }
            const int fx = (x - at.x) / at.scale, fy = (y - at.y) / at.scale;
            std::uint32_t& block = frame[static_cast<std::size_t>(fy) * frame_width + fx];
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
    for (const auto& row : frame.text->cells)
        for (const Cell& cell : row)
            if (cell.code == '?') return false;
    return compare_lines(rows, *frame.text).empty();
}

}  // namespace testing_support

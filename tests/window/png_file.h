#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace window_testing {

// A PNG file's pixels as 0xAARRGGBB words, row by row (opaque where the file
// has no alpha). Only 8-bit RGB and RGBA without interlacing, as the game's
// icons are; nothing for any other file.
struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
std::optional<PngImage> read_png(const std::string& path);

}  // namespace window_testing

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/support/screen_reader.h"

namespace testing_support {

// Where the game's 640x480 frame should stand in an area of this size (a
// window's client area, the room of the web page in device pixels): the
// largest whole scale that fits, centred; one to one from the top left when
// the area is smaller than the frame.
struct Placement {
    int scale = 1;
    int x = 0;
    int y = 0;
};
Placement expected_placement(int area_width, int area_height);

// An area's pixels as the frame they show: every frame pixel an exact
// scale×scale block at the expected placement, everything around it black.
// Either the frame read back as text, or what is wrong.
struct ShownFrame {
    std::optional<ScreenText> text;
    std::string fault;
    int width = 0;  // the area's size
    int height = 0;
};
ShownFrame read_scaled_frame(std::span<const std::uint32_t> pixels, int width, int height);

// True when the frame shows exactly these rows (and no cell unreadable).
bool shows_exactly(const ShownFrame& frame, const std::vector<std::string>& rows);

}  // namespace testing_support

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

// Where an area narrower or lower than the frame shows it: the whole frame,
// scaled down to the largest rectangle of its shape that fits, centred.
// Black around that rectangle (a pixel of blending aside), and each cell lit
// (the game draws on black) exactly where the expected rows have a
// character: a lit cell shows something within its rectangle, an unlit one
// is black inside. Row `skip_row` (from 1; 0 for none), one that keeps
// changing such as the clock's, is left out. Empty when the area shows that,
// else what is wrong.
std::string scaled_down_fault(std::span<const std::uint32_t> pixels, int width, int height,
                              const std::vector<std::string>& rows, int skip_row = 0);

}  // namespace testing_support

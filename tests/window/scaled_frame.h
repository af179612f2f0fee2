#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/screen_reader.h"

namespace window_testing {

// What the screen shows where the window stands, as BGRA words (alpha set),
// row by row: windows over it included, and whatever the server keeps for
// the window itself left out. Empty when the window is gone.
std::vector<std::uint32_t> read_screen_pixels(Display* display, Window window, int& width,
                                              int& height);

// Where the game's 640x480 frame should stand in a client area of this size:
// the largest whole scale that fits, centred; one to one from the top left
// when the area is smaller than the frame.
struct Placement {
    int scale = 1;
    int x = 0;
    int y = 0;
};
Placement expected_placement(int client_width, int client_height);

// The screen's pixels in the window as the frame they show: every frame pixel an exact
// scale×scale block at the expected placement, everything around it black.
// Either the frame read back as text, or what is wrong.
struct ShownFrame {
    std::optional<testing_support::ScreenText> text;
    std::string fault;
    int width = 0;  // the window's size
    int height = 0;
};
ShownFrame read_shown_frame(Display* display, Window window);

// True when the frame shows exactly these rows (and no cell unreadable).
bool shows_exactly(const ShownFrame& frame, const std::vector<std::string>& rows);

}  // namespace window_testing

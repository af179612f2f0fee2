#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "tests/support/scaled_frame.h"

namespace window_testing {

// What the screen shows where the window stands, as BGRA words (alpha set),
// row by row: windows over it included, and whatever the server keeps for
// the window itself left out. Empty when the window is gone.
std::vector<std::uint32_t> read_screen_pixels(Display* display, Window window, int& width,
                                              int& height);

using testing_support::expected_placement;
using testing_support::Placement;
using testing_support::ShownFrame;
using testing_support::shows_exactly;

// The screen's pixels in the window as the frame they show (see
// read_scaled_frame).
ShownFrame read_shown_frame(Display* display, Window window);

}  // namespace window_testing

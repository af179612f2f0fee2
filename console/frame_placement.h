#pragma once

namespace console {

// Where a frame stands in the window's client area: each frame pixel is a
// scale×scale block, the top-left corner at (x, y) from the client area's
// top left.
struct FramePlacement {
    int scale = 1;
    int x = 0;
    int y = 0;
};

// The largest whole scale that fits, centred; a client area too small for
// the frame in either direction shows it one to one from the top left.
FramePlacement place_frame(int frame_width, int frame_height, int client_width, int client_height);

// The largest scale, from 1 to `largest_scale`, whose window fits in four
// fifths of the screen's width and height; at least 1.
int fitting_scale(int frame_width, int frame_height, int screen_width, int screen_height);

inline constexpr int largest_scale = 8;

}  // namespace console

#pragma once

namespace console {

// Where a frame stands in the window's client area: the rectangle it covers,
// its top-left corner at (x, y) from the client area's top left. At a whole
// scale each frame pixel is a scale×scale block; a frame scaled down to fit
// has a scale of 0, and its pixels are blended.
struct FramePlacement {
    int scale = 1;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The largest whole scale that fits, centred; where not even the frame's own
// size fits, the frame scaled down to the largest size of its shape that
// does, centred.
FramePlacement place_frame(int frame_width, int frame_height, int client_width, int client_height);

// What the display says about the room a window may take.
struct WindowRoom {
    int screen_width = 0;
    int screen_height = 0;
    // A window manager runs, and decorates the window with a title bar and
    // borders.
    bool managed = false;
    // The work area the manager reports (the screen less its panels and
    // docks); 0 where it reports none.
    int work_width = 0;
    int work_height = 0;
    // What the manager says its title bar and borders add to a window's
    // width and height; -1 where it does not say.
    int decorations_width = -1;
    int decorations_height = -1;
};

// Room for the title bar and the borders of a decorated window where the
// manager does not say what they take. Where no work area is reported the
// screen loses a larger margin, for panels as well.
inline constexpr int decoration_width = 8;
inline constexpr int decoration_height = 32;
inline constexpr int unreported_margin_width = 16;
inline constexpr int unreported_margin_height = 80;

// The largest scale, from 1 to `largest_scale`, whose window (with its
// decorations, where a manager runs) fits the room: the work area where the
// manager reports one, else the screen less a margin for decorations and
// panels, else (nothing decorates) the whole screen. At least 1.
int fitting_scale(int frame_width, int frame_height, const WindowRoom& room);

inline constexpr int largest_scale = 8;

}  // namespace console

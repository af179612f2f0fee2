#pragma once

#include "console/frame_placement.h"

namespace console {

// The room on the display's default screen: its size, whether a window
// manager runs (it names itself on the root window, _NET_SUPPORTING_WM_CHECK),
// the work area it reports for the current desktop (_NET_WORKAREA) and what
// its decorations add to a window (_NET_FRAME_EXTENTS, which a client may
// ask for before it maps a window). Read on a connection of its own, before
// the window exists; nothing but the screen's size where the display cannot
// be opened.
WindowRoom read_window_room(int screen_width, int screen_height);

}  // namespace console

/*
 * Works out whole-number scales for a frame with integer arithmetic alone.
 */
#include "console/frame_placement.h"

#include <algorithm>

namespace console {

FramePlacement place_frame(int frame_width, int frame_height, int client_width, int client_height) {
    if (frame_width <= 0 || frame_height <= 0 || client_width < frame_width ||
        client_height < frame_height)
        return {};
    // A 640x480 frame in a 1920x1080 area gets min(3, 2) = 2 and stands at (320, 60).
    const int scale = std::min(client_width / frame_width, client_height / frame_height);
    return {scale, (client_width - frame_width * scale) / 2,
            (client_height - frame_height * scale) / 2};
}

int fitting_scale(int frame_width, int frame_height, int screen_width, int screen_height) {
    // For 640x480 on a 2560x1440 screen, scale 2 passes in height with 4800 ≤ 5760 and 3 fails
    // with 7200, so 2 is returned.
    int scale = 1;
    // Whole numbers only: N×frame fits in 4/5 of the screen when 5·N·frame ≤ 4·screen.
    while (scale < largest_scale && 5 * (scale + 1) * frame_width <= 4 * screen_width &&
           5 * (scale + 1) * frame_height <= 4 * screen_height)
        ++scale;
    return scale;
}

}  // namespace console

/*
 * Works out where a frame goes in a client area and which whole scale a screen has room for, in
 * integer arithmetic on the arguments alone.
 */
#include "console/frame_placement.h"

#include <algorithm>

namespace console {

FramePlacement place_frame(int frame_width, int frame_height, int client_width, int client_height) {
    if (frame_width <= 0 || frame_height <= 0 || client_width <= 0 || client_height <= 0) return {};
    if (client_width < frame_width || client_height < frame_height) {
        // Whichever side is the tighter fits exactly; the other keeps the
        // frame's shape, rounded down so that it stays inside.
        int width = client_width, height = client_width * frame_height / frame_width;
        // A 640 by 400 frame in 800 by 200 would be 500 high at full width, so the height becomes
        // 200 and the width 200 * 640 / 400 = 320.
        if (height > client_height) {
            height = client_height;
            width = client_height * frame_width / frame_height;
        }
        // Scale 0 marks a frame shrunk below its own size.
        return {0, (client_width - width) / 2, (client_height - height) / 2, width, height};
    }
    // A 640 by 400 frame in 1500 by 900 gets scale 2, 1280 by 800 at (110, 50).
    const int scale = std::min(client_width / frame_width, client_height / frame_height);
    return {scale, (client_width - frame_width * scale) / 2,
            (client_height - frame_height * scale) / 2, frame_width * scale, frame_height * scale};
}

int fitting_scale(int frame_width, int frame_height, const WindowRoom& room) {
    int width = room.screen_width, height = room.screen_height;
    // A negative decoration size falls back to the constant; 0 is taken as reported.
    if (room.managed && room.work_width > 0 && room.work_height > 0) {
        width = room.work_width -
                (room.decorations_width >= 0 ? room.decorations_width : decoration_width);
        height = room.work_height -
                 (room.decorations_height >= 0 ? room.decorations_height : decoration_height);
    } else if (room.managed) {
        width -= unreported_margin_width;
        height -= unreported_margin_height;
    }
    if (frame_width <= 0 || frame_height <= 0) return 1;
    // The lower bound gives 1 even when the room is smaller than one frame or the subtraction left
    // it negative.
    return std::clamp(std::min(width / frame_width, height / frame_height), 1, largest_scale);
}

}  // namespace console

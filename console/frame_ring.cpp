#include "console/frame_ring.h"

#include "console/console.h"

namespace console {

void build_frame() {}
void mark_older_frames_consumed() {}
void present_screen() {}
void auto_present() {}

}  // namespace console

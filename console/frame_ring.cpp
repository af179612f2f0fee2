#include "console/frame_ring.h"

#include "console/console.h"

namespace console {

void build_frame() {}
void present_screen() {}
void auto_present() {}

}  // namespace console

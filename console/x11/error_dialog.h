#pragma once

#include "console/system.h"

namespace console {

// A modal box on an X connection of its own, drawn with the console's font:
// the error report's box as DialogBox lays it out. Blocks the calling thread
// until it is answered, or returns `abandoned` once `stop` says the program
// is stopping; the stop is waited for through `system`'s wait. Also writes
// the report to stderr. Without a display it answers at once (Yes or OK).
DialogAnswer show_error_dialog(const DialogRequest& request, DialogStop stop, System& system);

}  // namespace console

#pragma once

#include <atomic>

#include "console/system.h"

namespace console {

// A modal box on an X connection of its own, drawn with the console's font:
// the caption, the text and OK or Yes/No. Blocks the calling thread until it
// is answered, or returns `abandoned` once `abandon` is set. Also writes the
// report to stderr. Without a display it answers at once (Yes or OK).
DialogAnswer show_error_dialog(const DialogRequest& request, const std::atomic<bool>& abandon);

}  // namespace console

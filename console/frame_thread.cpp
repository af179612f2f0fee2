#include "console/frame_thread.h"

#include <cstdlib>

#include "console/console.h"

namespace console {

void run_frame_thread() { run_stop_sequence(); }

void run_stop_sequence() {
    current().system.exit_process(exit_orderly);
    std::abort();
}

}  // namespace console

/*
 * Ends the process at once with the orderly status; the arguments go unused.
 */
#include "console/linux/window.h"

#include <cstdlib>

#include "console/linux/linux_system.h"

namespace console {

void run_console(int, char**, void (*)()) {
    static LinuxSystem system;
    system.exit_process(exit_orderly);
    std::abort();
}

}  // namespace console

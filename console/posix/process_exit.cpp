/*
 * _exit leaves stdio buffers unwritten, so both streams are flushed first.
 */
#include "console/posix/process_exit.h"

#include <unistd.h>

#include <cstdio>

namespace console {

void end_process(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

}  // namespace console

#pragma once

#include <X11/Xlib.h>

#include <string_view>

namespace window_testing {

class Process;

// After a failed window test: the program's output, a screenshot of the
// window named after the test, and the window's text as the screen reader
// sees it, all on stderr.
void report_failure(Display* display, Window window, Process* program,
                    std::string_view program_label);

}  // namespace window_testing

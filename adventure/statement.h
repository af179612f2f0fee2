#pragma once

#include <source_location>

#include "console/console.h"
#include "console/error_report.h"

namespace adventure {

// A statement boundary. The game passes one after every step and at the start
// of every loop pass: it is the program thread's only safe point, where a
// pause holds, a stop parks and a pending run-time error is reported. The
// step's number is its source line, so the error report's "Line:" points
// straight at the code.
inline void step(std::source_location where = std::source_location::current()) {
    if (console::attention()) console::statement_check(where.line());
}

}  // namespace adventure

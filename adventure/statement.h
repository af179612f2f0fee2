#pragma once

#include <cstdint>

#include "console/operations.h"

namespace adventure {

// A statement boundary. The game passes one after every step and at the start
// of every loop pass: it is the program thread's only safe point, where a
// pause holds, a stop parks and a pending run-time error is reported. The
// step's number is its source line, so the error report's "Line:" points
// straight at the code (the builtin, as a default argument, is the caller's
// line, and unlike std::source_location every compiler and tool here has it).
inline void step(std::uint32_t line = __builtin_LINE()) {
    if (console::attention()) console::statement_check(line);
}

}  // namespace adventure

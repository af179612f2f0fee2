#pragma once

namespace console {

// Shows "Press any key to continue" on the last row, waits for a key and
// hands the program to the stop sequence. Program thread; never returns.
[[noreturn]] void end_program();

}  // namespace console

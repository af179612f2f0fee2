#pragma once

namespace console {

// The one way the process ends, in every front end: what is buffered for
// standard output and standard error is written, and then _exit, whose
// exit handlers do not race the threads still running (exit() would run
// the destructors of objects they use).
[[noreturn]] void end_process(int status);

}  // namespace console
